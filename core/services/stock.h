// The stock product's database (module G_STOCK): its tables opened for reading on first use.
#pragma once

namespace core {

// Makes sure the stock tables are open in the module variables of Declare() (Stock_Articles,
// Stock_Families, Stock_Family_Details, Stock_Movements, Stock_Lots) and the stock's settings
// read (Stock_Decimals, Stock_Label_1, Stock_Label_2, Stock_Lot_Management,
// Stock_Multi_Location, Stock_Has_Sites). True when they are open after the call, also when they
// already were (nothing is then read again). False after its message when there is no stock
// product or a table could not be opened; the tables opened by that call are closed again, so the
// next call starts over. A missing TPARA or TSite is reported and the opening goes on.
bool Ouvre_Stock();

}  // namespace core
