#pragma once

#include <QtGlobal>

// One kind of reward card and how many of it the user holds.
struct ZQNCardModel {
    qint64 cardId = 0;
    qint64 cardNumber = 0;
};
