#pragma once
// The window's binding table: which event of which control or menu item runs which
// command. No other event is handled.

#include <vector>

#include "forms/form.h"

namespace qrvn::app {

std::vector<forms::Binding> BindingTable();

}  // namespace qrvn::app
