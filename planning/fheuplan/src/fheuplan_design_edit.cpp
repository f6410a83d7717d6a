// FHEUPLAN's floating frames: the job, operator and section lists of the entry grid, the row
// detail frames, the cell information frame, the floating row header and the operator choice.
// Each lies hidden until its handler brings it in front.
#include "design_parts.h"

namespace planning {

namespace {

using namespace ui::design;

constexpr ui::Color kLightYellow = 0x80FFFF;
const ui::Font kBold{"Arial", 8.25, true};
const Style kListFrame{.font = kBold, .props = {{"BackColor", kLightYellow}}};
const Style kListGrid{.font = kBold, .props = {{"TabStop", false}, {"OperationMode", ui::op_mode::SingleSelect}}};

ColumnLine Shown(std::string header, std::string field, double width) {
    return Column(std::move(header), std::move(field), width).Locked();
}

}  // namespace

void Add_Editing_Controls(WindowLine& w) {
    w.Controls({
        // The pick lists of the entry grid.
        Frame("FRM1_OPE", {600, 1200, 7200, 4200}, "Liste des opérateurs").Like(kListFrame).Hidden(),
        Grid("DBG_OPE", {60, 240, 7080, 3420}).In("FRM1_OPE").Bound("DBD_OPE").Like(kListGrid)
            .Columns({Shown("Code", "TOPE_CodOpe", 6), Shown("Nom", "TOPE_NomOpe", 18), Shown("Prénom", "TOPE_Prenom", 14)}),
        CommandButton("Cmd_Fermer_Ope", {120, 3720, 1200, 330}, "&Fermer").In("FRM1_OPE").Tip("Fermer la fenêtre"),
        Frame("FRM1_SEC", {1200, 1500, 6000, 4200}, "Liste des sections").Like(kListFrame).Hidden(),
        Grid("DBG_SEC", {60, 240, 5880, 3420}).In("FRM1_SEC").Bound("DBD_SEC").Like(kListGrid)
            .Columns({Shown("Code", "TSEC_CodSec", 7), Shown("Libellé", "TSEC_LibSec", 30)}),
        CommandButton("Cmd_Fermer_Sec", {120, 3720, 1200, 330}, "&Fermer").In("FRM1_SEC").Tip("Fermer la fenêtre"),
        Frame("FRM1_AFF", {300, 900, 11200, 5400}, "Liste des affaires").Like(kListFrame).Hidden(),
        Grid("DBG_AFF", {60, 240, 11080, 4620}).In("FRM1_AFF").Bound("DBD_AFF").Like(kListGrid)
            .Columns({Shown("N° aff.", "TAFF_NumAff", 8), Shown("Client", "TAFF_NomClient", 20),
                      Shown("Marque", "TAFF_NatVeh", 12), Shown("Immat.", "TAFF_Immatr", 10),
                      Shown("Contremarque", "TAFF_CM", 14), Shown("Opération", "TAFF_LibOPE", 22)}),
        CommandButton("Cmd_Fermer_Aff", {120, 4920, 1200, 330}, "&Fermer").In("FRM1_AFF").Tip("Fermer la fenêtre"),

        // The frames of the board.
        Frame("Frm_DetAff", {1200, 1500, 9000, 5000}).Like(kListFrame).Hidden(),
        Frame("Frm_DetSec", {1200, 1500, 9000, 5000}).Like(kListFrame).Hidden(),
        Frame("Frm_DetOper", {1200, 1500, 9000, 5000}).Like(kListFrame).Hidden(),
        Frame("Frm_info_graph", {3000, 2400, 5400, 2400}).Like(kListFrame).Hidden(),
        Frame("Frm_detail", {0, 0, 3000, 900}).Like(kListFrame).Hidden(),
        Frame("Frm_ChoixOpe", {2400, 1500, 7200, 5000}).Like(kListFrame).Hidden(),
    });
}

}  // namespace planning
