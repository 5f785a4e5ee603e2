#include "game_callbacks.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "call_value.h"
#include "player_record.h"
#include "shim_log.h"
#include "shim_state.h"
#include "utf.h"

namespace shim {

namespace {

// The buffer the record's name points into: one for the process, made at the
// first emit and never moved or freed, so a record stays readable while its
// callback runs even when that callback emits again.
//
// A nested emit writes its own name into the buffer; when it returns, the
// name of the emit still running around it is written back, so a callback
// that reads its record after calling into the library still finds its own
// name. Emits come from one thread at a time (the game's UI thread); the
// buffer is not locked.
struct EmitNameBuffer {
    char16_t units[kEmitNameCapacity + 1] = {};
    std::vector<std::u16string> active;  // names of the emits in progress, outermost first

    void write(const std::u16string& name) {
        std::memcpy(units, name.data(), name.size() * sizeof(char16_t));
        units[name.size()] = u'\0';
    }
};

EmitNameBuffer& emitNameBuffer() {
    static EmitNameBuffer* buffer = new EmitNameBuffer();  // kept until the process ends
    return *buffer;
}

std::u16string boundedName(const char16_t* name) {
    std::u16string text;
    if (name == nullptr) return text;
    while (text.size() < kEmitNameCapacity && name[text.size()] != u'\0')
        text.push_back(name[text.size()]);
    return text;
}

// Puts a name into the buffer for the length of one emit and gives the
// enclosing emit's name back when it ends.
class ActiveEmit {
public:
    ActiveEmit(EmitNameBuffer& buffer, std::u16string name) : buffer_(buffer) {
        buffer_.active.push_back(std::move(name));
        buffer_.write(buffer_.active.back());
    }
    ~ActiveEmit() {
        buffer_.active.pop_back();
        if (!buffer_.active.empty()) buffer_.write(buffer_.active.back());
    }
    ActiveEmit(const ActiveEmit&) = delete;
    ActiveEmit& operator=(const ActiveEmit&) = delete;

private:
    EmitNameBuffer& buffer_;
};

}  // namespace

void emitToGame(YoxiPlayer* player, const char16_t* name, int count, double argument0,
                double argument1) {
    const auto installed = shimState().externalFunction.load();
    const YoxiExternalFunctionCallback callback = installed.callback;
    if (callback == nullptr) return;
    void* const userData = installed.userData;

    // Everything the log line needs is taken now: the callback may destroy
    // the player and emit other names.
    const std::u16string text = boundedName(name);
    const std::string sceneName = player != nullptr ? player->sceneName : std::string();

    EmitNameBuffer& buffer = emitNameBuffer();
    ActiveEmit active(buffer, text);

    GameCallRecord record;
    std::memset(&record, 0, sizeof record);
    record.name = reinterpret_cast<const std::uint16_t*>(buffer.units);
    record.nameLength = static_cast<std::int32_t>(text.size());
    record.argumentCount = count;
    record.arguments[0] = numberCallValue(argument0);
    record.arguments[1] = numberCallValue(argument1);

    callback(userData, player, &record);

    shimLog("emit %s(%d) -> game [%s]", utf16ToUtf8(text).c_str(), count, sceneName.c_str());
}

}  // namespace shim
