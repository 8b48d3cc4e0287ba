#pragma once

#include <QString>
#include <QtGlobal>

namespace orvane::bench {

// The engine's fastest way to the end state of an orders download, the yardstick the download is held
// to: the reply's rows already converted and in memory, then, into a copy of a started file that holds
// an earlier copy, in one transaction: the triggers and (by `way`) the indexes set aside, the old lines
// gone, the rows through one prepared INSERT, My Orders' ready rows made from them in memory as they
// pass, the indexes and triggers made again, the download's time recorded, commit. Freed pages are not
// overwritten, and sorts keep to the engine's bounded memory (temporary data in files, a 16 MiB cache),
// the engine's fastest settings for the work.
// Where the third way makes the indexes: the download's own limit until it made them at the end.
constexpr qsizetype kIndexesAfterLines = qsizetype(1) << 17;
enum class IndexWay {
    MadeAtEnd,      // dropped, made again once every row is in
    KeptUp,         // kept up from the first row
    MadeAfterLimit, // dropped, made again after kIndexesAfterLines lines, kept up from there
};
QString indexWayName(IndexWay way);

// One way of the yardstick: the indexes, and whether rows go through our statement class or the
// engine's C functions straight (the wrapper's own cost).
struct YardstickWay {
    IndexWay indexes = IndexWay::MadeAtEnd;
    bool raw = false;
};
QString yardstickWayName(YardstickWay way);

struct YardstickRun {
    double ms = 0;
    // The peak resident memory of the write above what the rows in memory took before it.
    double ownMiB = 0;
};

// One run in a fresh process of this program, into a copy of `earlier` at `target`, of the reply held in
// the file `reply`. The copy is made, and the reply read and converted, before the clock starts.
YardstickRun yardstickInChild(YardstickWay way, const QString& earlier, const QString& target,
                              const QString& reply, const QString& password);

// The child's part: prints "YARDSTICK <ms> <own MiB> <rows>".
int yardstickChild(const QStringList& args);

} // namespace orvane::bench
