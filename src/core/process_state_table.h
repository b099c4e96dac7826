// The one table of the process-wide state. Each holder of state that
// outlives a scene (the live design, the store, the counters of sharing and
// of the login bonus, the jewel counter, the editor's history) is added to it
// once, by its own layer's function, with how its values go back to those of
// a fresh process and how they are dumped. The app lists those functions
// where it builds the table, so a reset and a dump walk the same holders and
// neither can leave one out.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace brastel {

class ProcessStateTable {
public:
    // Puts the holder's values back to a fresh process's.
    using Reset = void (*)();
    // Writes the holder's values into the dump under their own names; null
    // for a holder whose values say how the user got somewhere rather than
    // where they are (the undo history, the way back from the face scene),
    // which a dump compared before and after an undo must not show.
    using Dump = void (*)(nlohmann::json& into);

    // Holders reset in the order they are added: a holder whose fresh values
    // are made from another's (the editor's history starts from the default
    // design) comes after it.
    void add(std::string holder, Reset reset, Dump dump = nullptr);

    void resetAll() const;
    // Every holder's values in one object. Two holders writing one name is
    // a misuse: the second would hide the first.
    nlohmann::json dumpAll() const;
    std::vector<std::string> holders() const;

private:
    struct Holder {
        std::string name;
        Reset reset;
        Dump dump;
    };
    std::vector<Holder> m_holders;
};

} // namespace brastel
