// QRVNGEN: builds the zip code database QRVN.DBZ from the import files QRVN1.DAT to
// QRVN5.DAT, in the current directory or, installed, in the installation's folders. Exit status 0 when the run ends by itself,
// 1 on a failure, whose message goes to standard error.

#include <exception>
#include <iostream>

#include "gen/build_run.h"
#include "gen/console.h"
#include "store/store.h"

int main() {
    qrvn::Console console;
    try {
        qrvn::RunGenerator(console);
        return 0;
    } catch (const std::exception& failure) {
        console.Flush();
        qrvn::CloseAll();
        std::cerr << failure.what() << std::endl;
        return 1;
    }
}
