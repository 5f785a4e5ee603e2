/*
 * yoxi_shim.h - the C interface that yoxi_shim_w64.dll exports.
 *
 * The game was written against this interface; every record that crosses it
 * has a fixed layout, checked below with static assertions. All functions use
 * the platform's default C calling convention (on Windows x64 there is only
 * one). Handles are opaque addresses: a player handle is the address of the
 * library's player object.
 */
#ifndef YOXI_SHIM_H
#define YOXI_SHIM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(YOXI_SHIM_BUILDING)
#  if defined(_WIN32)
/* The .def file decides what is exported; nothing extra is needed here. */
#    define YOXI_API
#  else
#    define YOXI_API __attribute__((visibility("default")))
#  endif
#else
#  define YOXI_API
#endif

/* ------------------------------------------------------------------------ */
/* Handles                                                                   */

typedef struct YoxiPlayer YoxiPlayer;     /* one per created movie */
typedef struct YoxiGDraw YoxiGDraw;       /* the game's renderer function table */

/* ------------------------------------------------------------------------ */
/* Records                                                                   */

/* What YoxiPlayerProperties returns: one record per calling thread. */
typedef struct PlayerProperties {
    int32_t stageWidth;
    int32_t stageHeight;
    float frameRate;
    float movieFrameRate;
    int32_t tickCount;
    int32_t constantNine;       /* always 9 */
    double elapsedSeconds;
    double lastTickSeconds;
    double secondsPerDrawnFrame;
} PlayerProperties;

/* The game's player set-up record. Its layout belongs to the game; the
 * library reads only the hint text pointer at byte offset 56. */
#define YOXI_PLAYER_SETUP_HINT_OFFSET 56

/* ------------------------------------------------------------------------ */
/* Callbacks the game installs                                               */

/* Warning callback: (user value, context given to YoxiGDrawSendWarning,
 * the code 101, formatted message valid during the call). */
typedef void (*YoxiWarningCallback)(void* userData, void* context, int32_t code,
                                    const char* message);

struct GameCallRecord;
/* External-function callback: (user value, player, call record). */
typedef void (*YoxiExternalFunctionCallback)(void* userData, YoxiPlayer* player,
                                             const struct GameCallRecord* call);

/* Callbacks that are stored and never called; their parameters are the game's. */
typedef void (*YoxiOpaqueCallback)(void);

/* ------------------------------------------------------------------------ */
/* Process state, installers, allocation and warning services                */

YOXI_API void YoxiInit(const void* config);
YOXI_API void YoxiSetWarningCallback(YoxiWarningCallback callback, void* userData);
YOXI_API void YoxiSetAS3ExternalFunctionCallbackUTF16(YoxiExternalFunctionCallback callback,
                                                      void* userData);
YOXI_API void YoxiSetCustomDrawCallback(YoxiOpaqueCallback callback, void* userData);
YOXI_API void YoxiSetTextureSubstitutionCallbacks(YoxiOpaqueCallback first,
                                                  YoxiOpaqueCallback second, void* userData);
YOXI_API void YoxiSetGDraw(YoxiGDraw* table);
YOXI_API void* YoxiGDrawMalloc(uint64_t size);
YOXI_API void* YoxiGDrawMallocAnnotated(uint64_t size, ...);
YOXI_API void YoxiGDrawFree(void* block);
YOXI_API void YoxiGDrawSendWarning(void* context, const char* format, ...);

/* ------------------------------------------------------------------------ */
/* Player lifecycle, clock and sizes                                         */

YOXI_API YoxiPlayer* YoxiPlayerCreateFromMemory(const void* movie, uint32_t size,
                                                const void* setup);
YOXI_API YoxiPlayer* YoxiPlayerCreateFromFileAndPlay(const char* path, ...);
YOXI_API void YoxiPlayerDestroy(YoxiPlayer* player);
YOXI_API const PlayerProperties* YoxiPlayerProperties(YoxiPlayer* player);
YOXI_API void* YoxiPlayerGetUserdata(YoxiPlayer* player);
YOXI_API void YoxiPlayerSetUserdata(YoxiPlayer* player, void* userdata);
YOXI_API void YoxiPlayerInitializeAndTickRS(YoxiPlayer* player);
YOXI_API int32_t YoxiPlayerReadyToTick(YoxiPlayer* player);
YOXI_API void YoxiPlayerTickRS(YoxiPlayer* player);
YOXI_API void YoxiPlayerPause(YoxiPlayer* player);
YOXI_API void YoxiPlayerPlay(YoxiPlayer* player);
YOXI_API void YoxiPlayerSetFrameRate(YoxiPlayer* player, float framesPerSecond);
YOXI_API void YoxiPlayerGotoFrameRS(YoxiPlayer* player, int32_t frame);
YOXI_API int32_t YoxiPlayerGetValid(YoxiPlayer* player);
/* Writes three 32-bit zero values (red, green, blue) when rgb is not null. */
YOXI_API void YoxiPlayerGetBackgroundColor(YoxiPlayer* player, uint32_t* rgb);
YOXI_API void YoxiPlayerSetDisplaySize(YoxiPlayer* player, int32_t width, int32_t height);
YOXI_API void YoxiPlayerDraw(YoxiPlayer* player);
YOXI_API void YoxiPlayerSetStageSize(YoxiPlayer* player, int32_t width, int32_t height);


/* ------------------------------------------------------------------------ */
/* Fast names, value paths and references; typed value access                */

/* An interned UTF-16 name. Equal texts give equal handles; a handle stays
 * valid until the process exits. */
typedef const struct YoxiFastNameText* FastName;
/* The address of an object of a movie, or 0. Carries no ownership: valid only
 * while the object is part of the movie. A temp ref is the same thing. */
typedef struct YoxiObject* YoxiValueRef;
typedef struct YoxiObject* YoxiTempRef;

/* Path kinds (YoxiValuePath.kind). */
#define YOXI_PATH_ROOT 0        /* the player's root object */
#define YOXI_PATH_NAME 1        /* child or object property `name` of the parent's object */
#define YOXI_PATH_ARRAY_INDEX 2 /* slot `arrayIndex` of the parent's object */
#define YOXI_PATH_FROM_REF 3    /* the object `ref` points at */

/* One step of a value path. The records belong to the game (the path entry
 * points fill records the game provides), except the per-player root and
 * callback-result paths. A path names its parent by address. */
typedef struct YoxiValuePath {
    YoxiPlayer* player;
    const struct YoxiValuePath* parentPath;
    FastName name;
    YoxiValueRef ref;
    int32_t arrayIndex; /* -1 when the path is not an array step */
    int32_t kind;       /* YOXI_PATH_* */
} YoxiValuePath;

/* Results of the value reads. */
#define YOXI_VALUE_OK 0
#define YOXI_VALUE_NOT_READ 408       /* nothing resolved, no sub-name or no result pointer */
#define YOXI_VALUE_NO_TYPE_RESULT 502 /* YoxiValueGetTypeRS without a result pointer */

/* UTF-16 text is passed as 16-bit code units; lengths are signed 32-bit, a
 * negative length meaning "up to the terminating zero". */
YOXI_API FastName YoxiPlayerCreateFastName(YoxiPlayer* player, const uint16_t* units,
                                           int32_t length);
YOXI_API FastName YoxiPlayerCreateFastNameUTF8(YoxiPlayer* player, const char* text,
                                               int32_t length);
YOXI_API YoxiValuePath* YoxiPlayerRootPath(YoxiPlayer* player);
YOXI_API YoxiValuePath* YoxiPlayerCallbackResultPath(YoxiPlayer* player);
YOXI_API int32_t YoxiValuePathMakeNameRef(YoxiValuePath* result, const YoxiValuePath* parent,
                                          const char* name);
YOXI_API void YoxiValuePathMakeNameRefFast(YoxiValuePath* result, const YoxiValuePath* parent,
                                           FastName name);
YOXI_API void YoxiValuePathMakeArrayRef(YoxiValuePath* result, const YoxiValuePath* parent,
                                        int32_t index);
YOXI_API void YoxiValuePathFromRef(YoxiValuePath* result, YoxiPlayer* player, YoxiValueRef ref);
YOXI_API void YoxiValuePathSetParent(YoxiValuePath* path, const YoxiValuePath* parent);
YOXI_API void YoxiValuePathSetArrayIndex(YoxiValuePath* path, int32_t index);
YOXI_API void YoxiValuePathSetName(YoxiValuePath* path, FastName name);
YOXI_API int32_t YoxiValueRefCheck(YoxiValueRef ref);
YOXI_API YoxiValueRef YoxiValueRefFromPath(const YoxiValuePath* path);
YOXI_API YoxiValueRef YoxiValueRefFromTempRef(YoxiPlayer* player, YoxiTempRef ref);
YOXI_API int32_t YoxiIsValueRefSameObjectAsTempRef(YoxiValueRef ref, YoxiTempRef tempRef);
YOXI_API int32_t YoxiIsValueRefSameObjectAsValuePath(YoxiValueRef ref, const YoxiValuePath* path,
                                                     FastName name, const char* nameUTF8);
YOXI_API YoxiValueRef YoxiValueRefCreateArray(YoxiPlayer* player, int32_t count);
YOXI_API YoxiValueRef YoxiValueRefCreateEmptyObject(YoxiPlayer* player);

/* Typed reads and writes of the property named by the fast name (preferred)
 * or the UTF-8 name on the object the path resolves to. Reads return
 * YOXI_VALUE_OK or YOXI_VALUE_NOT_READ; writes return 1 when stored. */
YOXI_API int32_t YoxiValueGetTypeRS(const YoxiValuePath* path, FastName name,
                                    const char* nameUTF8, int32_t* type);
YOXI_API int32_t YoxiValueGetF64RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, double* result);
YOXI_API int32_t YoxiValueGetF32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, float* result);
YOXI_API int32_t YoxiValueGetS32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, int32_t* result);
YOXI_API int32_t YoxiValueGetU32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, uint32_t* result);
YOXI_API int32_t YoxiValueGetBooleanRS(const YoxiValuePath* path, FastName name,
                                       const char* nameUTF8, int32_t* result);
YOXI_API int32_t YoxiValueGetArrayLengthRS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, int32_t* result);
YOXI_API int32_t YoxiValueGetStringUTF16RS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, int32_t bufferSize,
                                           uint16_t* buffer, int32_t* length);
YOXI_API int32_t YoxiValueGetStringUTF8RS(const YoxiValuePath* path, FastName name,
                                          const char* nameUTF8, int32_t bufferSize,
                                          char* buffer, int32_t* length);
YOXI_API int32_t YoxiValueSetF64RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, double value);
YOXI_API int32_t YoxiValueSetF32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, float value);
YOXI_API int32_t YoxiValueSetS32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, int32_t value);
YOXI_API int32_t YoxiValueSetU32RS(const YoxiValuePath* path, FastName name,
                                   const char* nameUTF8, uint32_t value);
YOXI_API int32_t YoxiValueSetBooleanRS(const YoxiValuePath* path, FastName name,
                                       const char* nameUTF8, int32_t value);
YOXI_API int32_t YoxiValueSetStringUTF8RS(const YoxiValuePath* path, FastName name,
                                          const char* nameUTF8, const char* text,
                                          int32_t length);
YOXI_API int32_t YoxiValueSetStringUTF16RS(const YoxiValuePath* path, FastName name,
                                           const char* nameUTF8, const uint16_t* text,
                                           int32_t length);
YOXI_API int32_t YoxiValueSetValueRefRS(const YoxiValuePath* path, FastName name,
                                        const char* nameUTF8, YoxiValueRef ref);
YOXI_API int32_t YoxiValueSetUserDataRS(const YoxiValuePath* path, void* value);
YOXI_API int32_t YoxiValueGetUserDataRS(const YoxiValuePath* path, void** result);

/* ------------------------------------------------------------------------ */
/* Libraries                                                                 */
/* The library records each URL under a fresh id (1, 2, 3, ... per process)  */
/* and hands the id back; further arguments are ignored.                     */

#ifndef __cplusplus
#include <uchar.h> /* char16_t */
#endif
YOXI_API int32_t YoxiLibraryCreateFromMemory(const char* url, ...);
YOXI_API int32_t YoxiLibraryCreateFromMemoryUTF16(const char16_t* url, ...);
YOXI_API void YoxiLibraryDestroy(int32_t id);


/* ------------------------------------------------------------------------ */
/* Method calls, game callbacks, input events and focus                      */

/* Type codes of call values and of YoxiValueGetTypeRS. Codes 5 (call
 * arguments only), 10 and 11 (type queries only) never occur in values the
 * library writes into a CallValue, which are always 1 or 4. */
#define YOXI_TYPE_UNDEFINED 1
#define YOXI_TYPE_BOOLEAN 3
#define YOXI_TYPE_NUMBER 4
#define YOXI_TYPE_STRING_UTF8 5
#define YOXI_TYPE_STRING_UTF16 6
#define YOXI_TYPE_ARRAY 10
#define YOXI_TYPE_OBJECT 11

/* One value of a call, in either direction. Any code other than those above
 * reads as undefined. */
typedef struct CallValue {
    int32_t type;       /* YOXI_TYPE_* */
    int32_t reserved0;  /* zero when the library writes the record; not read */
    uint64_t reserved1; /* zero when the library writes the record; not read */
    union {
        int32_t boolean;        /* YOXI_TYPE_BOOLEAN: non-zero is true */
        double number;          /* YOXI_TYPE_NUMBER */
        const char* utf8;       /* YOXI_TYPE_STRING_UTF8: zero-terminated, null reads as "" */
        const uint16_t* utf16;  /* YOXI_TYPE_STRING_UTF16: `length` units, zeros included */
        uint64_t bits;
    } value;
    int32_t length;    /* YOXI_TYPE_STRING_UTF16: number of units; otherwise zero */
    int32_t reserved2; /* zero */
} CallValue;

/* What the external-function callback receives: a call of the movie into
 * the game. The name points into one library buffer shared by all calls: it
 * stays valid, and names this call, while the callback runs (a call the
 * callback makes into the library may emit in between; the buffer holds this
 * call's name again when that returns). Both argument slots are always
 * filled with numbers (0 when unused); `argumentCount` (0 or 2) says how many
 * the call has. */
struct GameCallRecord {
    const uint16_t* name; /* UTF-16, zero-terminated */
    int32_t nameLength;   /* in units, without the terminator */
    int32_t reserved0;
    int32_t argumentCount;
    int32_t reserved1;
    CallValue arguments[2];
};
typedef struct GameCallRecord GameCallRecord;

/* Results of the method-call entry points. */
#define YOXI_CALL_OK 0
#define YOXI_CALL_NO_PLAYER 501

/* Calls `method` on the object the path names (missing objects on the way
 * are created) or, for a function, on the player's root. `result`, when not
 * null, is set to undefined first. A null `args` with a positive count reads
 * every argument as missing; a negative count counts as 0. */
YOXI_API int32_t YoxiPlayerCallMethodRS(YoxiPlayer* player, CallValue* result,
                                        const YoxiValuePath* target, FastName method,
                                        int32_t argc, const CallValue* args);
YOXI_API int32_t YoxiPlayerCallFunctionRS(YoxiPlayer* player, CallValue* result,
                                          FastName function, int32_t argc, const CallValue* args);

/* Input event kinds (InputEventRecord.type). */
#define YOXI_EVENT_NONE 0
#define YOXI_EVENT_MOUSE_MOVE 7
#define YOXI_EVENT_MOUSE_WHEEL 8
#define YOXI_EVENT_KEY_DOWN 10 /* the only kind that has an effect */
#define YOXI_EVENT_CHAR 11
#define YOXI_EVENT_FOCUS_GAINED 12
#define YOXI_EVENT_RESIZE 14
#define YOXI_EVENT_MOUSE_LEAVE 15
#define YOXI_EVENT_FOCUS_LOST 16

/* An input event as the game builds it with the YoxiMakeEvent* functions. */
typedef struct InputEventRecord {
    int32_t type;   /* YOXI_EVENT_* */
    int32_t second; /* 0 from every constructor; copied into the event result */
    int32_t x;      /* mouse move */
    int32_t y;      /* mouse move */
    int32_t code;   /* key code (Windows virtual key), character, wheel delta, focus argument */
    int32_t location; /* key events */
} InputEventRecord;

/* Filled by YoxiPlayerDispatchEventRS. */
typedef struct EventResultRecord {
    int32_t second; /* the event's second word (0 without an event) */
    int32_t reserved[2];
} EventResultRecord;

/* One focusable object: its handle (the value YoxiPlayerSetFocusRS accepts)
 * and its rectangle in movie coordinates, y growing downward. */
typedef struct FocusableItem {
    void* node;
    float x0, y0, x1, y1;
} FocusableItem;

/* The constructors do nothing when `event` is null; every field they do not
 * name is set to 0. */
YOXI_API void YoxiMakeEventNone(InputEventRecord* event);
YOXI_API void YoxiMakeEventResize(InputEventRecord* event, ...);
YOXI_API void YoxiMakeEventMouseButton(InputEventRecord* event, int32_t kind, ...);
YOXI_API void YoxiMakeEventActivate(InputEventRecord* event, int32_t kind, ...);
YOXI_API void YoxiMakeEventMouseLeave(InputEventRecord* event);
YOXI_API void YoxiMakeEventMouseMove(InputEventRecord* event, int32_t x, int32_t y);
YOXI_API void YoxiMakeEventMouseWheel(InputEventRecord* event, int32_t delta);
YOXI_API void YoxiMakeEventKey(InputEventRecord* event, int32_t kind, int32_t keyCode,
                               int32_t location);
YOXI_API void YoxiMakeEventChar(InputEventRecord* event, int32_t character);
YOXI_API void YoxiMakeEventFocusLost(InputEventRecord* event);
YOXI_API void YoxiMakeEventFocusGained(InputEventRecord* event, int32_t value);

/* Returns 1 when the event was handled (a focus move or a press), else 0. */
YOXI_API int32_t YoxiPlayerDispatchEventRS(YoxiPlayer* player, const InputEventRecord* event,
                                           EventResultRecord* result);
/* Writes the focused handle (or null) and up to `maxItems` focusable objects
 * in tree order, and their number; returns 1. */
YOXI_API int32_t YoxiPlayerGetFocusableObjects(YoxiPlayer* player, void** focused,
                                               FocusableItem* items, int32_t maxItems,
                                               int32_t* count);
/* Gives the focus to the object with that handle; null clears the focus. A
 * handle that is not an object of this player's movie is ignored. */
YOXI_API void YoxiPlayerSetFocusRS(YoxiPlayer* player, void* node, ...);
/* Always 0: no object is an editable text field. */
YOXI_API int32_t YoxiPlayerHasFocusedEditableTextfield(YoxiPlayer* player);
/* Clipboard copy is not supported: always -1, nothing copied. */
YOXI_API int32_t YoxiPlayerCopyUTF8(YoxiPlayer* player, ...);
YOXI_API int32_t YoxiPlayerCopyUTF16(YoxiPlayer* player, ...);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ------------------------------------------------------------------------ */
/* Layout checks of the boundary records                                     */

#ifdef __cplusplus
#  define YOXI_STATIC_ASSERT static_assert
#else
#  define YOXI_STATIC_ASSERT _Static_assert
#endif

YOXI_STATIC_ASSERT(sizeof(void*) == 8, "the interface is 64-bit only");
YOXI_STATIC_ASSERT(sizeof(PlayerProperties) == 48, "PlayerProperties is 48 bytes");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, stageWidth) == 0, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, stageHeight) == 4, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, frameRate) == 8, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, movieFrameRate) == 12, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, tickCount) == 16, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, constantNine) == 20, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, elapsedSeconds) == 24, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, lastTickSeconds) == 32, "PlayerProperties layout");
YOXI_STATIC_ASSERT(offsetof(PlayerProperties, secondsPerDrawnFrame) == 40,
                   "PlayerProperties layout");

YOXI_STATIC_ASSERT(sizeof(YoxiValuePath) == 40, "YoxiValuePath is 40 bytes");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, player) == 0, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, parentPath) == 8, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, name) == 16, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, ref) == 24, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, arrayIndex) == 32, "YoxiValuePath layout");
YOXI_STATIC_ASSERT(offsetof(YoxiValuePath, kind) == 36, "YoxiValuePath layout");

YOXI_STATIC_ASSERT(sizeof(CallValue) == 32, "CallValue is 32 bytes");
YOXI_STATIC_ASSERT(offsetof(CallValue, type) == 0, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, reserved0) == 4, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, reserved1) == 8, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, value) == 16, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, length) == 24, "CallValue layout");
YOXI_STATIC_ASSERT(offsetof(CallValue, reserved2) == 28, "CallValue layout");

YOXI_STATIC_ASSERT(sizeof(GameCallRecord) == 88, "GameCallRecord is 88 bytes");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, name) == 0, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, nameLength) == 8, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, reserved0) == 12, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, argumentCount) == 16, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, reserved1) == 20, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, arguments) == 24, "GameCallRecord layout");
YOXI_STATIC_ASSERT(offsetof(GameCallRecord, arguments) + sizeof(CallValue) == 56,
                   "GameCallRecord layout");

YOXI_STATIC_ASSERT(sizeof(InputEventRecord) == 24, "InputEventRecord is 24 bytes");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, type) == 0, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, second) == 4, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, x) == 8, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, y) == 12, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, code) == 16, "InputEventRecord layout");
YOXI_STATIC_ASSERT(offsetof(InputEventRecord, location) == 20, "InputEventRecord layout");

YOXI_STATIC_ASSERT(sizeof(EventResultRecord) == 12, "EventResultRecord is 12 bytes");
YOXI_STATIC_ASSERT(offsetof(EventResultRecord, second) == 0, "EventResultRecord layout");
YOXI_STATIC_ASSERT(offsetof(EventResultRecord, reserved) == 4, "EventResultRecord layout");

YOXI_STATIC_ASSERT(sizeof(FocusableItem) == 24, "FocusableItem is 24 bytes");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, node) == 0, "FocusableItem layout");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, x0) == 8, "FocusableItem layout");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, y0) == 12, "FocusableItem layout");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, x1) == 16, "FocusableItem layout");
YOXI_STATIC_ASSERT(offsetof(FocusableItem, y1) == 20, "FocusableItem layout");

#endif /* YOXI_SHIM_H */
