"""The chamber gas straight from CEA's frozen-composition run, for the propellant test.

python3 cea_reference.py OX FUEL MIXTURE_RATIO PRESSURE_PA  ->  "T MW K"

Reads CEA's own chamber column of a run frozen at the chamber (temperature, molecular weight
and GAMMAs), a different road from the program's script, which takes the frozen heat capacity.
"""

import sys

from rocketcea import cea_obj
from rocketcea.cea_obj import CEA_Obj

ox, fuel, ratio, pressure = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
cea = CEA_Obj(oxName=ox, fuelName=fuel)
cea.setupCards(Pc=pressure / 6894.757293168, MR=ratio, eps=2.0, frozen=1)
chamber = cea.i_chm
out = cea_obj.py_cea.prtout
print("%r %r %r" % (out.ttt[chamber], out.wm[chamber], out.gammas[chamber]))
