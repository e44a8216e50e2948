#pragma once
// Files the game reads (bounded, never blocking) and output files the user asked for
// (screenshots, the state dump, the report, the log, the store journal).
#include <cstddef>
#include <string>
#include <string_view>

namespace chomp {

enum class FileRead { Ok, Missing, Refused };

// The most the game reads of each kind of file; past it a file is refused, not read
// (scenes and templates: 16 MiB, beside their loader).
constexpr size_t kMaxSettingsBytes = 64u << 10;     // settings.json
constexpr size_t kMaxServiceFileBytes = 1u << 20;   // services.json, remote values, messages
constexpr size_t kMaxInputScriptBytes = 8u << 20;   // --input
constexpr size_t kMaxMaterialBytes = 64u << 10;     // *.material.json
constexpr size_t kMaxPictureFileBytes = 32u << 20;  // *.png

// Reads a file the game was given or keeps in its folders: it must be a regular file (a link
// to one is followed) of at most `maxBytes`. Opening never waits: a FIFO, a folder or a
// device (/dev/zero) is refused, not read. Missing: nothing at the name. Refused: `why` says
// what was found, briefly ("a FIFO, not a regular file", "larger than 1048576 bytes").
FileRead readBoundedFile(const std::string& path, size_t maxBytes, std::string& out,
                         std::string& why);

// Writes `bytes` to `path` whole or not at all: into a new file beside it, synced, then
// renamed over the name, so a full disk or any other failure leaves no partial file (and an
// older file of that name as it was). On failure `why` says what went wrong, briefly.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why);

// An output file the user named. A regular file (or nothing) at the name is written whole as
// above; a link is followed and its target written the same way, the link kept. A character
// device or a FIFO with a reader is written to directly, never replaced, and so is standard
// output for "-". Anything else (a folder, a socket, a FIFO nobody reads, a link to nothing)
// is refused. On failure `why` says what went wrong, briefly.
bool writeOutputFile(const std::string& path, std::string_view bytes, std::string& why);

// Why `writeOutputFile` would refuse `path` before anything is written (a folder, a socket,
// a link to nothing, a missing folder), or empty: checked when the command line is read.
std::string outputFileProblem(const std::string& path);

// Opens an output file that grows line by line (the log, the store journal) for appending:
// a regular file (made when missing, a link followed), a character device or a FIFO with a
// reader. Never waits. Returns a descriptor, or -1 with `why` set.
int openAppendFile(const std::string& path, std::string& why);

// Writes all of `bytes` to `fd` (retrying short writes); false with `why` on failure.
bool writeAll(int fd, std::string_view bytes, std::string& why);

}  // namespace chomp
