#pragma once
#include <memory>
#include <string>

#include "platform/store/store.hpp"

namespace chomp {

// Wraps a store so that every write is announced in a plain-text journal file: a line
// "begin" before the write and "done" after it returns (that is, once it is durable).
//
//   begin int 436f696e47616d65 41             (CoinGame := 41)
//   done int 436f696e47616d65 41
//   begin string 796f75724e616d65 5a6f65      (yourName := "Zoe")
//   begin ints KEY1 V1 KEY2 V2 ...            (setInts, and a spend: all or none)
//   begin add 436f696e47616d65 1              (CoinGame += 1)
//   done int 436f696e47616d65 42              (... and what it holds once added)
//   kept int 436f696e47616d65 41              (could not be saved; kept and retried)
//
// Keys and strings are written in hex, so any text fits on one line.
//
// A kill test reads the journal after killing the game: every key in the store must hold
// the value of its last "done" line, or the value of a "begin" that follows it (a write
// that was under way when the process died), and the keys of an unfinished "ints" line
// hold all its values or none. Lines go straight to the file with write(2),
// so they survive the process being killed. Returns nullptr, with `error` set, when the
// journal cannot be opened.
std::unique_ptr<Store> journalStoreWrites(std::unique_ptr<Store> inner, const std::string& file,
                                          std::string& error);
// The first failure to write the journal of a store made above, or empty.
std::string storeJournalProblem(const Store& store);

}  // namespace chomp
