/*
 * Registers the "voiceEvalua" event and maps its action text to a code.
 */
#include "ZQJSVoiceEvaluaEvent.h"

#include "web/events/catalogue/ZQJSCodeTable.h"

ZQ_REGISTER_JS_EVENT(ZQJSVoiceEvaluaEvent)

quint64 ZQJSVoiceEvaluaEvent::actionCategory() const {
    static const ZQJSCodeTable<quint64> table{{"start", Start}, {"stop", Stop}};
    // An unknown or empty action gives Other, not Stop; callers must handle that third value.
    return table.code(action).value_or(Other);
}
