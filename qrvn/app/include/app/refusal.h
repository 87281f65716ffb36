#pragma once
// Commands that refuse: the window says why in a box and stays as it was.
//
// The cause of a store's refusal (StoreError::Cause: the server's "permission denied for
// table QorvInfo", the file's "attempt to write a readonly database") is kept, not shown:
// the box's text, its buttons, the status line and every other part of the window stay
// exactly as they are, and the window has no place of its own left for a line of text.
// The program writes the causes kept on standard error once the window has closed and
// the terminal is restored (RefusalCauses), where the console programs write theirs and
// where the person who mends the database reads them (2>file), as the window already
// writes the failure that ends it.

#include <functional>
#include <cstddef>
#include <string>
#include <vector>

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

// The refusals of WriteOrRefuse this run that had a cause, as a program shows them
// (StoreError::Described: "Bad file mode: permission denied for table QorvInfo"), in
// order; a refusal described as the one before it is kept once, and after the first
// kMaxRefusalCauses no more are kept (a long session refused at every edit).
inline constexpr std::size_t kMaxRefusalCauses = 20;
const std::vector<std::string>& RefusalCauses();

}  // namespace qrvn::app
