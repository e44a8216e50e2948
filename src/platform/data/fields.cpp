#include "platform/data/fields.hpp"

#include "platform/core/engine.hpp"

namespace chomp {

ComponentRegistry& registry() {
    static ComponentRegistry r;
    return r;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : byName_) out.push_back(n);
    return out;
}

bool ComponentType::invoke(Component& c, std::string_view action, std::optional<int> arg) const {
    auto it = actions.find(action);
    if (it == actions.end()) return false;
    it->second(c, arg);
    return true;
}

std::string dumpPath(const GameObject* o) {
    return o ? o->path() : std::string();
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void FieldCodec<Color>::load(Color& v, const Json& j, LoadContext& c) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        auto s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            c.fail("expected a colour \"#rrggbb\"");
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) c.fail("expected a colour \"#rrggbb\"");
            ch[i / 2] = float(hi * 16 + lo) / 255.0f;
        }
        v = {ch[0], ch[1], ch[2], ch[3]};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        c.fail("expected a colour [r, g, b(, a)]");
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) c.fail("expected a colour of numbers");
        ch[i] = j[i].get<float>();
    }
    v = {ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace chomp
