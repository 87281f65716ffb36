#pragma once
// Commands that refuse: the window says why in a box and stays as it was.

#include <functional>
#include <string>

namespace qrvn::app {

// Shows message in a box with OK and no title: how every refusal of a command reads.
void Refuse(const std::string& message);

// Runs write, the steps of a command that change the table (Add, Update, Delete, the
// reindex). When the store refuses to write (StoreCode::BadFileMode: this user may read
// the database but not write it, or another program held it locked too long), the
// window puts its four field boxes, its status line and the record buffer back as they
// were before write began and refuses with the store's message; the result is then
// false. The store changed nothing and the table stands where it stood. Every other
// failure passes on.
bool WriteOrRefuse(const std::function<void()>& write);

}  // namespace qrvn::app
