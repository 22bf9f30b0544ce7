// What ZVLeitor's exit status says, whichever command ran.
#pragma once

enum ReaderStatus : int {
    readerStatusWhole = 0,       // every check held (verificar); the command did its work
    readerStatusFailed = 1,      // something that could be read disagrees or fails a check,
                                 // or the command could not do its work (a page not written)
    readerStatusUnreadable = 2,  // no zip can be read from the file, or its manifest cannot be
                                 // parsed; also a command line that cannot be understood
};
