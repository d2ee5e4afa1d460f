/*
 * Keeps the owned tracks of a music channel, saves and restores them, and parses them from a text
 * file. readTrackList drives one tokeniser through nested readers: it hands a track's block to
 * readTrack, which hands a fade's block to readFade. A successful reader returns with the
 * tokeniser still on its closing "}", and the caller's loop then steps past that line. Lines that
 * no reader recognises are passed over, while a track or fade that cannot be completed makes the
 * whole list null.
 */
#include "music/tracklist.hpp"

#include "music/channel.hpp"
#include "music/fade.hpp"
#include "music/track.hpp"

#include "persistence/fundamental.hpp"
#include "persistence/pvector.hpp"
#include "sound/sound.hpp"
#include "system/pathname.hpp"
#include "system/pathresolver.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <fstream>
#include <memory>
#include <string>
#include <optional>
#include <ostream>

MusicTrackList::MusicTrackList()
{
    tracks_.setPendingReserve(1);
}

MusicTrackList::MusicTrackList(PerConstructor) {}

MusicTrackList::~MusicTrackList()
{
    for (auto it = tracks_.rbegin(); it != tracks_.rend(); ++it)
        delete *it;
    // Empties the vector so that it holds no deleted pointers by the time the channel is told to
    // let go.
    tracks_.clear();
    if (pChannel_)
        pChannel_->detachTrackList();
}

void MusicTrackList::addTrack(MusicTrack* pTrack)
{
    // The list deletes the track in its destructor or at the next perRead, so the caller must not
    // keep ownership.
    tracks_.push_back(pTrack);
}

bool MusicTrackList::isSingleLoopingTrack() const
{
    // The size test comes first, so tracks_[0] is read only when it exists.
    return tracks_.size() == 1 && !tracks_[0]->fadeIn() && !tracks_[0]->fadeOut() && repetition_ == LOOP;
}

void perWrite(PerOstream& out, const MusicTrackList& list)
{
    out << list.tracks_;
    perWriteRaw(out, list.repetition_);
}

// The tracks are owned: a file that gives one track to two places is refused.
void perRead(PerIstream& in, MusicTrackList& list)
{
    // Reading replaces the list's contents, so the tracks it owned are deleted before their
    // pointers are dropped.
    for (MusicTrack* pTrack : list.tracks_)
        delete pTrack;
    list.tracks_.clear();
    // The link to a channel is not part of what perWrite saves, so a restored list starts
    // unlinked.
    list.pChannel_ = nullptr;
    Persistence& persistence = Persistence::instance();
    ctl_pvector<MusicTrack>& tracks = list.tracks_;
    // perWrite puts the vector out in one go, but here it is read by hand between the pre and post
    // calls, so that each element passes through perReadOwnedPointer.
    persistence.readObjectPre(in, &tracks, ctl_pvector<MusicTrack>::perClassName(),
                              perTypeKey<ctl_pvector<MusicTrack>>());
    const std::uint32_t count = persistence.readCount(in, 5, 0x4000000, "track count");
    tracks.setPendingReserve(count);
    // A failed stream ends the loop early, whatever count was read.
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        // The slot exists as null before the read fills it in place, so it holds no indeterminate
        // pointer if the read fails.
        tracks.push_back(nullptr);
        perReadOwnedPointer(in, tracks.back());
    }
    persistence.readObjectPost(in, &tracks, ctl_pvector<MusicTrack>::perClassName());
    perReadRaw(in, list.repetition_);
}

std::ostream& operator<<(std::ostream& out, const MusicTrackList& list)
{
    out << "MusicTrackList(repetition:";
    switch (list.repetition_)
    {
    case MusicTrackList::PLAY_ONCE:
        out << "play once";
        break;
    case MusicTrackList::LOOP:
        out << "loop";
        break;
    // setRepetition takes a plain std::int32_t, so a value outside the enum can get here.
    default:
        out << "unknown!";
        break;
    }
    out << ", tracks:[";
    if (!list.tracks_.empty())
    {
        out << std::endl;
        for (std::size_t i = 0; i < list.tracks_.size(); ++i)
        {
            out << "\t" << *list.tracks_[i];
            if (i + 1 < list.tracks_.size())
                out << "," << std::endl;
        }
    }
    return out << "])";
}

namespace
{
bool isOnly(const UtlLineTokeniser& tokeniser, const char* token)
{
    // The token must stand alone on its line: a "{" followed by something else does not open a
    // block.
    return tokeniser.tokens().size() == 1 && tokeniser.tokens()[0] == token;
}

// From the line after a fade's "{" to the "}" that completes it; null at the end of the file.
std::unique_ptr<MusicFade> readFade(UtlLineTokeniser& tokeniser)
{
    // Both parts must be known before a "}" ends the fade; an earlier "}" is passed over. The
    // first type stays, but a later valid duration replaces an earlier one: "duration 2",
    // "linear", "duration 3", "}" gives a linear fade with duration 3.
    std::optional<std::int32_t> type;
    std::optional<double> duration;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        double value = 0;
        if (isOnly(tokeniser, "linear") || isOnly(tokeniser, "exponential"))
        {
            if (!type)
                type = tokens[0] == "linear" ? MusicFade::LINEAR : MusicFade::EXPONENTIAL;
        }
        else if (tokens.size() == 2 && tokens[0] == "duration" && utlStringToDouble(tokens[1], &value) && value >= 0)
            duration = value;
        else if (tokens[0] == "}" && type && duration)
            return std::make_unique<MusicFade>(*duration, *type);
    }
    return nullptr;
}

// A named audio file that may be played: inside the game root and present.
bool isPlayableFile(const string& name)
{
    return sndIsConfinedName(name) && SysPathName(name).existsAsFile();
}

// From the line after a track's "{" to the "}" that completes it; null when the track fails.
std::unique_ptr<MusicTrack> readTrack(UtlLineTokeniser& tokeniser)
{
    std::optional<string> file;
    std::optional<float> volume;
    std::unique_ptr<MusicFade> pFadeIn;
    std::unique_ptr<MusicFade> pFadeOut;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        // Copied because tokens refers to the tokeniser's current line, which moves on below
        // before the keyword is compared again to choose the fade.
        const string keyword = tokens[0];
        double value = 0;
        if (keyword == "audio_file" && tokens.size() == 2)
        {
            // The first playable name is kept. An unplayable one is ignored, so a later audio_file
            // line can still supply the name.
            if (!file && isPlayableFile(tokens[1]))
                file = tokens[1];
        }
        else if (keyword == "volume" && tokens.size() == 2)
        {
            if (!volume && utlStringToDouble(tokens[1], &value) && value >= 0 && value <= 1)
                volume = static_cast<float>(value);
        }
        else if (keyword == "fade_in" || keyword == "fade_out")
        {
            // The brace is expected on the line after the keyword, and the fade's own lines start
            // one further on.
            tokeniser.parseNextLine();
            if (tokeniser.finished())
                return nullptr;
            if (!isOnly(tokeniser, "{"))
                continue; // that line is passed over
            std::unique_ptr<MusicFade>& pFade = keyword == "fade_in" ? pFadeIn : pFadeOut;
            // A second fade of the same kind makes the track fail instead of replacing the first.
            if (pFade)
                return nullptr;
            tokeniser.parseNextLine();
            pFade = readFade(tokeniser);
            if (!pFade)
                return nullptr;
        }
        else if (keyword == "}" && file && volume)
        {
            auto pTrack = std::make_unique<MusicTrack>(SysPathName(*file));
            pTrack->setVolume(*volume);
            if (pFadeIn)
                pTrack->setFadeIn(*pFadeIn);
            if (pFadeOut)
                pTrack->setFadeOut(*pFadeOut);
            return pTrack;
        }
    }
    return nullptr;
}
} // namespace

MusicTrackList* readTrackList(const SysPathName& path)
{
    std::ifstream file;
    if (!SysPathResolver::instance().open(file, path.pathname()))
    {
        const std::string shown = sndShownPath(path);
        sndWarnOnce("track list " + shown, "The music track list '" + shown + "' cannot be read; it has no tracks");
        return new MusicTrackList();
    }
    auto pList = std::make_unique<MusicTrackList>();
    // Lower case lets keywords match however the file writes them. Audio file names pass through
    // the same tokeniser.
    UtlLineTokeniser tokeniser(file, path.pathname(), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    bool loopRead = false;
    while (!tokeniser.finished())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "loop" && tokens.size() == 2)
        {
            if (!loopRead && (tokens[1] == "true" || tokens[1] == "false"))
            {
                pList->setRepetition(tokens[1] == "true" ? MusicTrackList::LOOP : MusicTrackList::PLAY_ONCE);
                loopRead = true;
            }
        }
        else if (tokens[0] == "track")
        {
            tokeniser.parseNextLine();
            if (tokeniser.finished())
                break;
            if (isOnly(tokeniser, "{"))
            {
                tokeniser.parseNextLine();
                std::unique_ptr<MusicTrack> pTrack = readTrack(tokeniser);
                if (!pTrack)
                {
                    const std::string shown = sndShownPath(path);
                    sndWarnOnce("track list " + shown, "The music track list '" + shown + "' has a malformed track at line " +
                                                           std::to_string(tokeniser.lineNumber()) + "; it is not played");
                    // pList is destroyed here along with the tracks already added, so the caller
                    // gets null and not a shortened list.
                    return nullptr;
                }
                pList->addTrack(pTrack.release());
            }
        }
        // Steps past the line just handled: a loop line, a track's closing "}", an unknown line,
        // or one that stood where "{" was expected.
        tokeniser.parseNextLine();
    }
    return pList.release();
}
