// The prints on the main menu: "&Historique des temps" and "Etat préparatoire de &paye".
#pragma once

namespace reports {

void Wire_Prints();

}  // namespace reports
