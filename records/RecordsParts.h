#pragma once

namespace qz {

class Program;

// What the preferences, the music and the about box keep for one program.
struct RecordsParts {
    explicit RecordsParts(Program& owner) : program(owner) {}
    Program& program;
};

} // namespace qz
