/*
 * Builds the table that ties each event of a control or menu item to the command it runs. Each
 * entry names the control, the kind of event and the command procedure.
 */
#include "app/bindings.h"

#include "app/commands.h"
#include "app/program_state.h"
#include "app/record_buffer.h"

namespace qrvn::app {

std::vector<forms::Binding> BindingTable() {
    using forms::Event;
    // Next and Previous are each bound twice, to a button and to a menu item. mnuEdit runs Update
    // and mnuConfirmDelete runs Delete. The zip code box's text change runs ZipCodeRule.
    return {
        {control::frmMain, Event::Load, StartUp},
        {control::cmdNext, Event::Pressed, Next},
        {control::CmdPrevious, Event::Pressed, Previous},
        {"mnuNext", Event::Chosen, Next},
        {"mnuPrevious", Event::Chosen, Previous},
        {"mnuTop", Event::Chosen, Top},
        {"mnuBottom", Event::Chosen, Bottom},
        {"mnuAdd", Event::Chosen, Add},
        {"mnuEdit", Event::Chosen, Update},
        {"mnuConfirmDelete", Event::Chosen, Delete},
        {"mnuClearForm", Event::Chosen, ClearForm},
        {control::txtZipCode, Event::TextChanged, ZipCodeRule},
        {"mnuSearchQuick", Event::Chosen, QuickSearch},
        {"mnuSearchZipCode", Event::Chosen, ZipCodeSearch},
        {"mnuSearchAreaCode", Event::Chosen, AreaCodeSearch},
        {"mnuSingleRpt", Event::Chosen, SingleEntryReport},
        {"mnuDataRecordCount", Event::Chosen, ShowRecordCount},
        {"mnuUtilsReindex", Event::Chosen, Reindex},
        {"mnuInfoVersion", Event::Chosen, ProgramVersion},
        {"mnuQuitConfirm", Event::Chosen, QuitConfirm},
    };
}

}  // namespace qrvn::app
