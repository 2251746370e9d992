// Another Tintwell for the history tests: a store of its own, in a process of its own, on the
// test's store file. Driven by lines on its standard input:
//
//   pick BASE COUNT   adds the colours BASE, BASE + 1, ... BASE + COUNT - 1 to the history, one
//                     pick after the other, as fast as it can; answers "stored" when every one
//                     was written, else "failed"
//
// Prints "ready" first; ends when its input closes.

#include "state/slotstore.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tintwell::SlotStore store(QStringLiteral("Tintwell"));
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        int base = 0;
        int count = 0;
        if (!(words >> command >> base >> count) || command != "pick")
            continue;
        bool stored = true;
        for (int i = 0; i < count; ++i)
            stored = store.addToHistory(base + i) == tintwell::SlotStore::Outcome::Stored && stored;
        std::cout << (stored ? "stored" : "failed") << std::endl;
    }
    return 0;
}
