#pragma once

#include <QJsonObject>
#include <QtGlobal>

// What the speech evaluator tells whoever started an evaluation, and what the
// page events carry on unchanged: its status codes while it works, and at the
// end the result object, whose integer member "code" is the evaluation's code.
class ZQSpeechEvaluationReports {
public:
    virtual ~ZQSpeechEvaluationReports() = default;

    virtual void evaluationStatusChanged(qint64 code) = 0;
    virtual void evaluationFinished(const QJsonObject& result) = 0;
};
