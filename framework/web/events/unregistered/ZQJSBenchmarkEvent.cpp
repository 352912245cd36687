/*
 * Registers the "benchmark" event and keeps its action text in step with the code.
 */
#include "ZQJSBenchmarkEvent.h"

#include "web/events/catalogue/ZQJSCodeTable.h"

ZQ_REGISTER_JS_EVENT(ZQJSBenchmarkEvent)

void ZQJSBenchmarkEvent::setBenchmarkAction(qint64 benchmarkAction) {
    static const ZQJSCodeTable<qint64> actions({{"normal", 0}, {"upgrade", 1}, {"downgrade", 2}});
    // The code is stored even when unknown: after 1, a 7 leaves the text at "upgrade". Setting the
    // text directly does not change the code.
    m_benchmarkAction = benchmarkAction;
    if (const auto text = actions.text(benchmarkAction))
        action = *text;
}
