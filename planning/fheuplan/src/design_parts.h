// The parts of FHEUPLAN's design kept in files of their own.
#pragma once

#include "ui/design.h"

namespace planning {

// The frames of the entry grid's pick lists, the row detail frames, the cell information frame,
// the floating row header and the operator choice: all hidden until their handlers show them.
void Add_Editing_Controls(ui::design::WindowLine& w);

}  // namespace planning
