 Soil profile clay of the zelm example basin
 Soil Name: CLAY-EX
 Soil Hydrologic Group: D
 Maximum rooting depth(mm):      1500.00
 Porosity fraction from which anions are excluded: 0.500
 Crack volume potential of soil: 0.500
 Texture 1                : C-C-C-C-C
 Depth                [mm]:      100.00      300.00      600.00     1000.00     1500.00
 Bulk Density Moist [g/cc]:       1.200       1.280       1.350       1.400       1.420
 Ave. AW Incl. Rock Frag  :       0.140       0.130       0.120       0.110       0.100
 Ksat. (est.)      [mm/hr]:       1.500       0.900       0.600       0.400       0.300
 Organic Carbon [weight %]:       2.600       1.600       0.900       0.500       0.300
 Clay           [weight %]:       45.00       50.00       55.00       52.00       48.00
 Silt           [weight %]:       35.00       32.00       30.00       32.00       34.00
 Sand           [weight %]:       20.00       18.00       15.00       16.00       18.00
 Rock Fragments   [vol. %]:        0.00        0.00        0.00        1.00        2.00
 Soil Albedo (Moist)      :       0.080       0.080       0.080       0.080       0.080
 Erosion K                :       0.220       0.220       0.220       0.220       0.220
 Salinity (EC, Form 5)    :       0.000       0.000       0.000       0.000       0.000
 Mineral P exchange       :       0.000       0.000       0.000       0.000       0.000
 Not used                 :       0.000       0.000       0.000       0.000       0.000
