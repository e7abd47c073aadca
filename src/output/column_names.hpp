#pragma once
// The column names of the result files, in column order: the header lines and the column
// dictionaries print them, the record writers print the values under them.
#include <array>
#include <string_view>

namespace zelm {

// Names are right-aligned in their width; "  BACTPct " alone ends with a blank.
// 78 names, each 10 characters wide.
inline constexpr std::array<std::string_view, 78> hru_column_names = {
    "  PRECIPmm", " SNOFALLmm", " SNOMELTmm", "     IRRmm", "     PETmm", "      ETmm", " SW_INITmm",
    "  SW_ENDmm", "    PERCmm", " GW_RCHGmm", " DA_RCHGmm", "   REVAPmm", "  SA_IRRmm", "  DA_IRRmm",
    "   SA_STmm", "   DA_STmm", "SURQ_GENmm", "SURQ_CNTmm", "   TLOSSmm", " LATQGENmm", "    GW_Qmm",
    "    WYLDmm", "   DAILYCN", " TMP_AVdgC", " TMP_MXdgC", " TMP_MNdgC", "SOL_TMPdgC", "SOLARMJ/m2",
    "  SYLDt/ha", "  USLEt/ha", "N_APPkg/ha", "P_APPkg/ha", "NAUTOkg/ha", "PAUTOkg/ha", " NGRZkg/ha",
    " PGRZkg/ha", "NCFRTkg/ha", "PCFRTkg/ha", "NRAINkg/ha", " NFIXkg/ha", " F-MNkg/ha", " A-MNkg/ha",
    " A-SNkg/ha", " F-MPkg/ha", "AO-LPkg/ha", " L-APkg/ha", " A-SPkg/ha", " DNITkg/ha", "  NUPkg/ha",
    "  PUPkg/ha", " ORGNkg/ha", " ORGPkg/ha", " SEDPkg/ha", "NSURQkg/ha", "NLATQkg/ha", " NO3Lkg/ha",
    "NO3GWkg/ha", " SOLPkg/ha", " P_GWkg/ha", "    W_STRS", "  TMP_STRS", "    N_STRS", "    P_STRS",
    "  BIOMt/ha", "       LAI", "   YLDt/ha", "  BACTPct ", "  BACTLPct", " WTAB CLIm", " WTAB SOLm",
    "     SNOmm", " CMUPkg/ha", "CMTOTkg/ha", "   QTILEmm", " TNO3kg/ha", " LNO3kg/ha", "  GW_Q_Dmm",
    " LATQCNTmm",
};

// 22 names, each 10 characters wide.
inline constexpr std::array<std::string_view, 22> sub_column_names = {
    "  PRECIPmm", " SNOMELTmm", "     PETmm", "      ETmm", "      SWmm", "    PERCmm", "    SURQmm",
    "    GW_Qmm", "    WYLDmm", "  SYLDt/ha", " ORGNkg/ha", " ORGPkg/ha", "NSURQkg/ha", " SOLPkg/ha",
    " SEDPkg/ha", " LAT Q(mm)", "LATNO3kg/h", "GWNO3kg/ha", "CHOLAmic/L", "CBODU mg/L", " DOXQ mg/L",
    " TNO3kg/ha",
};

// 45 names, each 12 characters wide.
inline constexpr std::array<std::string_view, 45> rch_column_names = {
    "  FLOW_INcms", " FLOW_OUTcms", "     EVAPcms", "    TLOSScms", "  SED_INtons", " SED_OUTtons",
    "SEDCONCmg/kg", "   ORGN_INkg", "  ORGN_OUTkg", "   ORGP_INkg", "  ORGP_OUTkg", "    NO3_INkg",
    "   NO3_OUTkg", "    NH4_INkg", "   NH4_OUTkg", "    NO2_INkg", "   NO2_OUTkg", "   MINP_INkg",
    "  MINP_OUTkg", "   CHLA_INkg", "  CHLA_OUTkg", "   CBOD_INkg", "  CBOD_OUTkg", "  DISOX_INkg",
    " DISOX_OUTkg", " SOLPST_INmg", "SOLPST_OUTmg", " SORPST_INmg", "SORPST_OUTmg", "  REACTPSTmg",
    "    VOLPSTmg", "  SETTLPSTmg", "RESUSP_PSTmg", "DIFFUSEPSTmg", "REACBEDPSTmg", "   BURYPSTmg",
    "   BED_PSTmg", " BACTP_OUTct", "BACTLP_OUTct", "  CMETAL#1kg", "  CMETAL#2kg", "  CMETAL#3kg",
    "     TOT Nkg", "     TOT Pkg", " NO3ConcMg/l",
};

// 41 names, each 12 characters wide.
inline constexpr std::array<std::string_view, 41> res_column_names = {
    "    VOLUMEm3", "  FLOW_INcms", " FLOW_OUTcms", "    PRECIPm3", "      EVAPm3", "   SEEPAGEm3",
    "  SED_INtons", " SED_OUTtons", " SED_CONCppm", "   ORGN_INkg", "  ORGN_OUTkg", " RES_ORGNppm",
    "   ORGP_INkg", "  ORGP_OUTkg", " RES_ORGPppm", "    NO3_INkg", "   NO3_OUTkg", "  RES_NO3ppm",
    "    NO2_INkg", "   NO2_OUTkg", "  RES_NO2ppm", "    NH3_INkg", "   NH3_OUTkg", "  RES_NH3ppm",
    "   MINP_INkg", "  MINP_OUTkg", " RES_MINPppm", "   CHLA_INkg", "  CHLA_OUTkg", "SECCHIDEPTHm",
    "   PEST_INmg", "  REACTPSTmg", "    VOLPSTmg", "  SETTLPSTmg", "RESUSP_PSTmg", "DIFFUSEPSTmg",
    "REACBEDPSTmg", "   BURYPSTmg", "  PEST_OUTmg", "PSTCNCWmg/m3", "PSTCNCBmg/m3",
};

// 40 names, each 10 characters wide.
inline constexpr std::array<std::string_view, 40> wtr_column_names = {
    "  PNDPCPmm", "  PND_INmm", "PSED_It/ha", "  PNDEVPmm", "  PNDSEPmm", " PND_OUTmm", "PSED_Ot/ha",
    " PNDVOLm^3", "PNDORGNppm", " PNDNO3ppm", "PNDORGPppm", "PNDMINPppm", "PNDCHLAppm", "  PNDSECIm",
    "  WETPCPmm", "  WET_INmm", "WSED_It/ha", "  WETEVPmm", "  WETSEPmm", " WET_OUTmm", "WSED_Ot/ha",
    " WETVOLm^3", "WETORGNppm", " WETNO3ppm", "WETORGPppm", "WETMINPppm", "WETCHLAppm", "  WETSECIm",
    "  POTPCPmm", "  POT_INmm", "OSED_It/ha", "  POTEVPmm", "  POTSEPmm", " POT_OUTmm", "OSED_Ot/ha",
    " POTVOLm^3", "  POT_SAha", "HRU_SURQmm", "PLANT_ETmm", " SOIL_ETmm",
};
}  // namespace zelm
