"""The chamber gas of a propellant from NASA CEA (Debian's rocketcea), for the nozzle program.

Run as: python3 cea_gas.py OXIDISER FUEL MIXTURE_RATIO CHAMBER_PRESSURE_PA

Prints one line "T MW K": the combustion temperature (K), the chamber's molecular weight
(kg/kmol) and its heat ratio with the composition frozen at the chamber (frozen Cp over Cv),
which is what a gas of constant heat ratio through the nozzle can take. Exit status: 0 with
the line; 2 wrong arguments; 3 rocketcea cannot be imported; 4 CEA does not know the oxidiser;
5 it does not know the fuel; 6 CEA computed no chamber.

The names come as arguments and are only ever handed to rocketcea as names; the program checks
them first as plain identifiers.
"""

import fcntl
import os
import sys
import tempfile

PSI_PER_PA = 1.0 / 6894.757293168
KELVIN_PER_RANKINE = 1.0 / 1.8
# rocketcea's own gas constant in BTU/(lbmol degR), the unit of its heat capacities times the
# molecular weight.
RU_BTU = 8314.51 / 4184.0


def number(text):
    value = float(text)
    if not value > 0 or value == float("inf"):
        raise ValueError(text)
    return value


def chamber_gas(cea_module, oxidiser, fuel, ratio, pressure_pa):
    """(T in K, molecular weight, frozen heat ratio) or an exit status."""
    try:
        cea = cea_module.CEA_Obj(oxName=oxidiser, fuelName=fuel)
    except Exception as error:  # rocketcea says which name it does not know
        return 4 if "oxidizer" in str(error) else 5
    pc = pressure_pa * PSI_PER_PA
    t = cea.get_Tcomb(Pc=pc, MR=ratio) * KELVIN_PER_RANKINE
    mw, _ = cea.get_Chamber_MolWt_gamma(Pc=pc, MR=ratio)
    cp = cea.get_Chamber_Cp(Pc=pc, MR=ratio, frozen=1)
    cv = cp - RU_BTU / mw
    if not (t > 0 and mw > 0 and cv > 0):
        return 6
    return t, mw, cp / cv


def main(argv):
    if len(argv) != 5:
        return 2
    oxidiser, fuel = argv[1], argv[2]
    try:
        ratio, pressure = number(argv[3]), number(argv[4])
    except ValueError:
        return 2
    # CEA talks in the process's standard output on its own; the answer goes out on a copy
    # of it, and everything else to standard error.
    answer = os.fdopen(os.dup(1), "w")
    os.dup2(2, 1)
    sys.stdout = sys.stderr
    try:
        from rocketcea import cea_obj
    except ImportError:
        return 3
    # CEA keeps its scratch file in its own package folder: two runs at once would share it.
    lock_path = os.path.join(tempfile.gettempdir(), "nozzle-rocketcea.lock")
    with open(lock_path, "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            gas = chamber_gas(cea_obj, oxidiser, fuel, ratio, pressure)
        except Exception:
            return 6
    if isinstance(gas, int):
        return gas
    answer.write("%r %r %r\n" % gas)
    answer.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
