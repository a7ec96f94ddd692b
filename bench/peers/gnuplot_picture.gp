# The nozzle picture drawn by gnuplot's pngcairo terminal, as a peer for the program's own
# screenshot run: the wall from --contour and the pressure, temperature and velocity from
# --stations, normalised to their largest value, into a 1920 x 1080 PNG.
#   gnuplot -e "contour='c.csv'; stations='s.csv'; out='g.png'" gnuplot_picture.gp
set terminal pngcairo size 1920,1080
set output out
set datafile separator ","
set key autotitle columnhead
stats stations using 4 nooutput name "P"
stats stations using 5 nooutput name "T"
stats stations using 6 nooutput name "V"
set multiplot layout 2,1
plot contour using 1:2 with lines lc "black" notitle, contour using 1:(-$2) with lines lc "black" notitle
plot stations using 1:($4/P_max) with lines title "P", \
     stations using 1:($5/T_max) with lines title "T", \
     stations using 1:($6/V_max) with lines title "V"
unset multiplot
