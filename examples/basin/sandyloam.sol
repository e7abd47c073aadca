 Soil profile sandyloam of the zelm example basin
 Soil Name: SANDYLOAM-EX
 Soil Hydrologic Group: A
 Maximum rooting depth(mm):      1400.00
 Porosity fraction from which anions are excluded: 0.500
 Crack volume potential of soil: 0.000
 Texture 1                : SL-SL-LS
 Depth                [mm]:      200.00      600.00     1400.00
 Bulk Density Moist [g/cc]:       1.500       1.550       1.600
 Ave. AW Incl. Rock Frag  :       0.130       0.110       0.090
 Ksat. (est.)      [mm/hr]:      48.000      40.000      55.000
 Organic Carbon [weight %]:       1.200       0.500       0.200
 Clay           [weight %]:       10.00       12.00        8.00
 Silt           [weight %]:       25.00       22.00       18.00
 Sand           [weight %]:       65.00       66.00       74.00
 Rock Fragments   [vol. %]:        2.00        4.00        6.00
 Soil Albedo (Moist)      :       0.200       0.200       0.200
 Erosion K                :       0.240       0.240       0.240
 Salinity (EC, Form 5)    :       0.000       0.000       0.000
 Mineral P exchange       :       0.000       0.000       0.000
 Not used                 :       0.000       0.000       0.000
