/*
 * Plays the sound sources placed in a level and reads them from a text file. readSoundSources
 * turns each complete block into an area, a timer and a placement and hands them to addSource.
 * SndSourceManager::update then runs the sources whose box holds the listener, and a source whose
 * timer is due plays its sound on an entity of its own through W4dSoundManager. Sound definitions
 * should be loaded before the sources are read, because a box takes its extent from the sound's
 * maximum distance.
 */
#include "world/soundsourcemanager.hpp"

#include "devices/time.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "sound/device.hpp"
#include "sound/listener.hpp"
#include "sound/soundentry.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"
#include "world/soundsourcearea.hpp"

#include <optional>

// The entity is created under the manager's parent, so the manager needs its parent before a
// source is added.
SndLevelSource::SndLevelSource(SndSourceManager& manager, SndSourceArea* pArea, std::string_view soundName,
                               Placement placement, const SndSourceTimer& timer)
    : manager_(manager),
      pEntity_(new W4dEntity(manager.parent(), MexTransform3d())),
      timer_(timer),
      soundName_(soundName),
      pArea_(pArea),
      placement_(placement)
{
}

SndLevelSource::~SndLevelSource()
{
    delete pEntity_;
}

void SndLevelSource::place(const MexPoint2d& point)
{
    // Only the position changes; the rest of the local transform is kept. The point is taken in
    // the parent's space, at height 0.
    MexTransform3d local = pEntity_->localTransform();
    local.setPosition(MexPoint3d(point.x(), point.y(), 0.0f));
    pEntity_->localTransform(local);
}

void SndLevelSource::update(const MexPoint2d& listener)
{
    const double now = manager_.time();
    std::uint32_t repetitions = 0;
    if (timer_.isEnabled() && timer_.isDue(now, &repetitions))
    {
        // The entry is looked up when first due and then kept. While the name is unknown, the
        // lookup is repeated each time the timer is due.
        if (!pEntry_ && W4dSoundManager::exists())
            pEntry_ = W4dSoundManager::instance().findSound(soundName_.c_str());
        if (pEntry_)
        {
            // Two clocks meet here: play expects world time, while the timer and playingUntil_ run
            // on the manager's own time. Only the covered length passes from one to the other.
            const double covered =
                W4dSoundManager::instance().play(pEntity_, pEntry_, W4dManager::instance().time(), repetitions, 0);
            // Keeps the later end: a play at 10 covering 4 sets 14, and one at 11 covering 2 ends
            // at 13 and leaves it alone.
            if (now + covered > playingUntil_)
                playingUntil_ = now + covered;
        }
        if (placement_ == RANDOM)
            place(pArea_->randomPoint());
    }
    // A nearest source follows the listener just while its sound lasts; a silent one is not moved.
    if (placement_ == NEAREST && now < playingUntil_)
        place(pArea_->nearestPoint(listener));
}

SndSourceManager::SndSourceManager(W4dEntity* pParent) : SndSourceManager(pParent, DevTime::instance())
{
}

SndSourceManager::SndSourceManager(W4dEntity* pParent, const DevTime& clock) : clock_(&clock), pParent_(pParent)
{
}

SndSourceManager::~SndSourceManager()
{
    for (SndLevelSource* pSource : sources_)
        delete pSource;
}

void SndSourceManager::addSource(SndSourceArea* pArea, std::string_view soundName,
                                 SndLevelSource::Placement placement, const SndSourceTimer& timer)
{
    // The source keeps a reference to this manager, which owns it and deletes it in the
    // destructor.
    sources_.push_back(new SndLevelSource(*this, pArea, soundName, placement, timer));
}

void SndSourceManager::update()
{
    // While paused, time_ stands still and no timer is asked. The second test is what allows the
    // instance() calls below and in the sources.
    if (clock_.isPaused() || !W4dSoundManager::exists())
        return;
    // Set before the sources run, since they read the manager's time.
    time_ = clock_.time() - clock_.startTime();
    const MexPoint3d& ear = W4dSoundManager::instance().device().listener().position();
    const MexPoint2d listener(ear.x(), ear.y());
    for (SndLevelSource* pSource : sources_)
        if (pSource->area().activationBox().contains(listener))
            pSource->update(listener);
}

namespace
{
// What a source block has gathered so far.
struct SourceLines
{
    std::optional<string> name;
    // Stays 0 unless sound_id names a known positional sound. Shapes use the value at the moment
    // they are read, which is why readyForShapes asks for the name first.
    float extent = 0.0f;
    std::optional<SndSourceTimer> timer;
    std::optional<SndLevelSource::Placement> placement;
    std::unique_ptr<SndSourceArea> pArea;
    // Not an owner: once there is a set, this points to the same object that pArea holds.
    SndSourceAreaSet* pSet = nullptr;

    bool readyForShapes() const { return name && timer && placement; }
    void addShape(SndSourceArea* pShape)
    {
        // One shape is kept as it is, the second wraps both in a set, and later ones join that
        // set.
        if (!pArea)
            pArea.reset(pShape);
        else if (pSet)
            pSet->add(pShape);
        else
        {
            pSet = new SndSourceAreaSet();
            // pArea has to release the first shape before the reset below, or the reset would
            // delete a shape the set now owns.
            pSet->add(pArea.release());
            pSet->add(pShape);
            pArea.reset(pSet);
        }
    }
};

bool toFloat(const string& text, float* pValue)
{
    double value = 0.0;
    // On failure *pValue is left untouched.
    if (!utlStringToDouble(text, &value))
        return false;
    *pValue = static_cast<float>(value);
    return true;
}

enum class BlockEnd
{
    DONE,
    FILE_ENDED
};

// After the circle's "{": its centre and radius up to a "}" that finds both.
BlockEnd readCircle(UtlLineTokeniser& parser, SourceLines& source)
{
    // A repeated line replaces the earlier value, and lines that fit neither form are skipped.
    std::optional<MexPoint2d> centre;
    std::optional<float> radius;
    for (parser.parseNextLine(); !parser.finished(); parser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& t = parser.tokens();
        float x = 0, y = 0;
        if (t[0] == "centre" && t.size() == 3 && toFloat(t[1], &x) && toFloat(t[2], &y))
            centre = MexPoint2d(x, y);
        else if (t[0] == "radius" && t.size() == 2 && toFloat(t[1], &x))
            radius = x;
        else if (t[0] == "}" && centre && radius)
        {
            source.addShape(new SndSourceCircle(*centre, *radius, source.extent));
            return BlockEnd::DONE;
        }
    }
    return BlockEnd::FILE_ENDED;
}

// After the line's "{": "x1 y1 to x2 y2" up to a "}" that finds a segment.
BlockEnd readLine(UtlLineTokeniser& parser, SourceLines& source)
{
    std::optional<MexPoint2d> end1, end2;
    for (parser.parseNextLine(); !parser.finished(); parser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& t = parser.tokens();
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (t.size() == 5 && t[2] == "to" && toFloat(t[0], &x1) && toFloat(t[1], &y1) && toFloat(t[3], &x2) &&
            toFloat(t[4], &y2))
        {
            // The two ends are set together, so testing end1 alone below is enough.
            end1 = MexPoint2d(x1, y1);
            end2 = MexPoint2d(x2, y2);
        }
        else if (t[0] == "}" && end1)
        {
            source.addShape(new SndSourceLine(*end1, *end2, source.extent));
            return BlockEnd::DONE;
        }
    }
    return BlockEnd::FILE_ENDED;
}
} // namespace

// Returns false for a missing file or a block that breaks the expected form. Sources from blocks
// completed before that point have already been added and stay in the manager.
bool readSoundSources(const SysPathName& path, SndSourceManager& manager)
{
    if (!path.existsAsFile())
        return false;
    // Lower-casing lets the keywords match in any case; the sound names reach findSound in lower
    // case too.
    UtlLineTokeniser parser(path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    while (!parser.finished())
    {
        if (parser.tokens()[0] != "source")
            return false;
        parser.parseNextLine();
        if (parser.finished() || parser.tokens().size() != 1 || parser.tokens()[0] != "{")
            return false;
        SourceLines source;
        bool closed = false;
        for (parser.parseNextLine(); !parser.finished() && !closed;)
        {
            const UtlLineTokeniser::Tokens& t = parser.tokens();
            const string& word = t[0];
            if (word == "sound_id" && t.size() == 2 && utlIsIdentifier(t[1]))
            {
                source.name = t[1];
                SndSoundEntry* pEntry =
                    W4dSoundManager::exists() ? W4dSoundManager::instance().findSound(t[1].c_str()) : nullptr;
                if (pEntry && pEntry->isPositional())
                    source.extent = pEntry->maxDistance();
            }
            else if (word == "play" && t.size() == 2)
            {
                // Any other single word after "play" rejects the whole file, whereas a random
                // range that fails its test below is ignored and leaves the timer as it was.
                if (t[1] != "loop")
                    return false;
                source.timer = SndSourceTimer::loop();
            }
            else if (word == "play" && t.size() == 5 && t[1] == "random" && t[3] == "to")
            {
                float shortest = 0, longest = 0;
                // The range must be ordered and start at 0.05 or more: "play random 2 to 5"
                // passes, "play random 5 to 2" does not.
                if (toFloat(t[2], &shortest) && toFloat(t[4], &longest) && 0.05f <= shortest && shortest <= longest)
                    source.timer = SndSourceTimer::randomRepeat(shortest, longest);
            }
            else if (word == "position" && t.size() == 2)
            {
                if (t[1] == "nearest")
                    source.placement = SndLevelSource::NEAREST;
                else if (t[1] == "random")
                    source.placement = SndLevelSource::RANDOM;
            }
            else if ((word == "circle" || word == "line") && source.readyForShapes())
            {
                // Remembered before the next line is parsed, because word refers into the parser's
                // current tokens.
                const bool circle = word == "circle";
                parser.parseNextLine();
                if (parser.finished() || parser.tokens()[0] != "{")
                    return false;
                // The file ended inside a shape: the unfinished block is dropped with its shapes,
                // and the sources before it stand.
                if ((circle ? readCircle(parser, source) : readLine(parser, source)) == BlockEnd::FILE_ENDED)
                    return true;
            }
            else if (word == "}")
            {
                // A block without a name, timer, placement or shape adds nothing and raises no
                // error.
                if (source.readyForShapes() && source.pArea)
                    manager.addSource(source.pArea.release(), *source.name, *source.placement, *source.timer);
                closed = true;
            }
            // Also runs after the closing "}", so the outer loop starts on the first line of the
            // next block.
            parser.parseNextLine();
        }
    }
    return true;
}
