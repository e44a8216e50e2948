#pragma once
// Reading the shared level table. A level, or an object's level, past the end of one of its
// arrays reads the last entry (and says so once per array); an empty or missing array reads
// zero. A short table in a scene file then costs a wrong-looking size, never a crash.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/log.hpp"

namespace chomp {

class LevelTableReader {
public:
    template <class T>
    T at(const Component& who, const std::shared_ptr<std::vector<T>>& table, int index,
         const char* tableName) {
        if (!table || table->empty()) {
            warnOnce(who, tableName, std::string(tableName) + " is empty: reading 0");
            return T{};
        }
        int last = int(table->size()) - 1;
        if (index < 0 || index > last) {
            warnOnce(who, tableName,
                     "level " + std::to_string(index) + " is outside " + tableName + " (" +
                         std::to_string(table->size()) + " entries): using entry " +
                         std::to_string(std::clamp(index, 0, last)));
            index = std::clamp(index, 0, last);
        }
        return (*table)[size_t(index)];
    }

private:
    void warnOnce(const Component& who, const char* tableName, const std::string& text);
    std::set<std::string> warned_;
};

template <class T>
int tableLength(const std::shared_ptr<std::vector<T>>& table) {
    return table ? int(table->size()) : 0;
}

}  // namespace chomp
