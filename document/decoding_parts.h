// Decoding's tests of a big text (valid UTF-8, every line end CR LF) in parts
// on several threads: a threaded build's speed-up.
#pragma once

#include <QByteArrayView>

namespace velmaro::document {

// Whether every part of the text passes `test`: the text is cut every
// `partSize` bytes or so, at the first place from there where `mayCut`
// allows, and the parts are tested on several threads.
bool everyPartInParts(QByteArrayView text, qsizetype partSize,
                      bool (*mayCut)(QByteArrayView text, qsizetype at),
                      bool (*test)(QByteArrayView part));

}  // namespace velmaro::document
