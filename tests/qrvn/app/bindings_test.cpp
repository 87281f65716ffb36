// The binding table against the window description: every name it binds is on the
// window, and every menu item that acts is bound.

#include <set>

#include "app/bindings.h"
#include "window/frm_main.h"
#include <gtest/gtest.h>

namespace qrvn::testing {
namespace {

// Walks the menu tree recursively. Every name goes into all; only items without sub-items go into
// leaves, the items a user can actually choose.
void CollectLeafItems(const std::vector<forms::MenuItemSpec>& items, std::set<std::string>& leaves,
                      std::set<std::string>& all) {
    for (const forms::MenuItemSpec& item : items) {
        all.insert(item.name);
        if (item.items.empty()) leaves.insert(item.name);
        CollectLeafItems(item.items, leaves, all);
    }
}

TEST(BindingTableTest, BindsNamesOfTheWindowAndEveryActingMenuItem) {
    const forms::WindowSpec window = FrmMain();
    std::set<std::string> leafItems, menuItems, controls;
    CollectLeafItems(window.menuBar, leafItems, menuItems);
    for (const forms::ControlSpec& control : window.controls) controls.insert(control.name);

    std::set<std::string> chosen;
    for (const forms::Binding& binding : app::BindingTable()) {
        // Every binding must carry a command. ASSERT stops the test at the first one that does
        // not.
        ASSERT_TRUE(binding.command) << binding.source;
        switch (binding.event) {
        // Load must be bound to the window's own name. Chosen must name a leaf item, and insert
        // reporting false means the same leaf was bound twice. Pressed and TextChanged must name a
        // control.
        case forms::Event::Load: EXPECT_EQ(binding.source, window.name); break;
        case forms::Event::Chosen:
            EXPECT_TRUE(leafItems.count(binding.source)) << binding.source;
            EXPECT_TRUE(chosen.insert(binding.source).second) << binding.source << " bound twice";
            break;
        case forms::Event::Pressed:
        case forms::Event::TextChanged: EXPECT_TRUE(controls.count(binding.source)) << binding.source; break;
        }
    }
    // Together with the check for duplicates, this equality means each leaf item is bound exactly
    // once.
    EXPECT_EQ(chosen, leafItems);
}

}  // namespace
}  // namespace qrvn::testing
