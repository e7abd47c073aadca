 Soil profile siltloam of the zelm example basin
 Soil Name: SILTLOAM-EX
 Soil Hydrologic Group: B
 Maximum rooting depth(mm):      1600.00
 Porosity fraction from which anions are excluded: 0.500
 Crack volume potential of soil: 0.000
 Texture 1                : SIL-SIL-SICL-SICL
 Depth                [mm]:      150.00      450.00     1000.00     1600.00
 Bulk Density Moist [g/cc]:       1.350       1.400       1.450       1.500
 Ave. AW Incl. Rock Frag  :       0.200       0.190       0.170       0.150
 Ksat. (est.)      [mm/hr]:      14.000       9.500       6.000       4.000
 Organic Carbon [weight %]:       2.100       1.100       0.500       0.250
 Clay           [weight %]:       18.00       24.00       27.00       22.00
 Silt           [weight %]:       66.00       62.00       58.00       60.00
 Sand           [weight %]:       16.00       14.00       15.00       18.00
 Rock Fragments   [vol. %]:        0.00        0.00        1.00        2.00
 Soil Albedo (Moist)      :       0.140       0.140       0.140       0.140
 Erosion K                :       0.380       0.380       0.380       0.380
 Salinity (EC, Form 5)    :       0.000       0.000       0.000       0.000
 Mineral P exchange       :       0.000       0.000       0.000       0.000
 Not used                 :       0.000       0.000       0.000       0.000
