// The prints on the main menu: "&Historique des temps", "Etat préparatoire de &paye", "&Edition du
// planning quotidien", "Analyse des &charges" and "Plan de charge détaillé".
#pragma once

namespace reports {

void Wire_Prints();

}  // namespace reports
