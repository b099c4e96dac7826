// The save file's reader for an object that sits inside another document
// (the "designs" of a design file), read in the same pass as its container.
#pragma once

#include <simdjson.h>

#include <optional>

#include "storage/save_file_reader.h"

namespace brastel {

// The records of a save file's object whose keys are in the order the writer
// puts them; nullopt for anything else (the caller then parses the object's
// text alone, which also says what is wrong).
std::optional<SaveFileContent> readSaveFileObjectInOrder(simdjson::ondemand::object& obj);

} // namespace brastel
