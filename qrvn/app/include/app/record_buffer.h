#pragma once
// Moving the record buffer between the window's four field boxes and memory.

namespace qrvn::app {

// Writes the record buffer into the field boxes, each as its full fixed-width field, in
// the order txtZipCode, txtCity, txtState, txtAreaCode. Each write that changes a box
// raises its text-changed event (the zip code box rule then cuts the zip code).
void ShowRecord();

// Reads the field boxes into the record buffer in the order txtState, txtCity,
// txtZipCode, txtAreaCode: each text left-aligned, cut to its field's width or filled
// with blanks. Nothing is trimmed or case-converted. A box that holds a control
// character (one shown from a damaged row; typing and pasting never put one in) is
// refused: a box with OK and no title names it, the record buffer stays as it was, and
// the result is false.
bool CollectRecord();

// Empties txtCity, txtState, txtZipCode and txtAreaCode, in that order, then shows the
// window. The record buffer, the status line and the table's position stay as they are.
void ClearForm();

}  // namespace qrvn::app
