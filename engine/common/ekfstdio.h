// EKFStdio: a file stream read and written as lines of text.
#pragma once

#include "ekfstream.h"

namespace EKC {

// Line-oriented text file on top of EKFStream (lines end with "\n"; a "\r" before it is dropped).
class EKFStdio : public EKFStream
{
public:
    // The next line without its line end; empty at the end of the file.
    EKString ReadLine();
    // True when no byte is left to read.
    bool IsEOF();
    // Writes the text and a line feed; false when not all of it was written.
    bool WriteLine(const EKString& text);
};

} // namespace EKC
