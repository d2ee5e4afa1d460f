#pragma once
// Child processes of the session tests: this program again with SessionChild.Run and a role in the
// environment. They print their reports as "E ..." lines, and meet the test through files of the test
// folder; every wait is bounded.

#include "platform/session/tests/recorder.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sessiontest
{
inline std::string env(const char* name, const char* fallback = "")
{
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

using testsupport::meetingFile;

inline void touch(const std::string& name) { testsupport::signalMeeting(name); }

// Waits for a meeting file, or until giveUp holds.
inline bool waitForFile(const std::string& name, std::chrono::milliseconds limit,
                        const std::function<bool()>& giveUp = [] { return false; })
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (testsupport::hasMeeting(name) || giveUp())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

struct Child
{
    std::future<std::string> output;
    std::string wait()
    {
        return output.wait_for(60s) == std::future_status::ready ? output.get() : std::string("child hung");
    }
};

inline Child startChild(const std::vector<std::string>& environment)
{
    Child child;
    child.output = std::async(std::launch::async, [environment] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=SessionChild.Run"}, environment, &out);
        return out;
    });
    return child;
}

// A meeting file with content, written whole before it appears.
inline void publish(const std::string& name, const std::string& text)
{
    const auto path = meetingFile(name);
    testsupport::writeFile(path.string() + ".part", text);
    std::filesystem::rename(path.string() + ".part", path);
}

inline std::string idsText(const std::vector<PlayerId>& ids)
{
    std::string text;
    for (const PlayerId id : ids)
        text += std::to_string(id) + " ";
    return text;
}

inline std::vector<PlayerId> idsOf(const std::string& text)
{
    std::vector<PlayerId> ids;
    std::istringstream in(text);
    for (PlayerId id = 0; in >> id;)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A child's side of the agreement checks, until "end": for each step n the test writes "expect-<n>"
// with a player list; every member still in the session waits until its own list is that one, then
// the child writes "agreed-<n>-<name>": "1", or "0" and the lists when one did not get there in time.
inline int nextExpectation()
{
    int step = 1;
    while (testsupport::hasMeeting("expect-" + std::to_string(step)))
        ++step;
    return step;
}

// A child joining late takes the steps from first on: nextExpectation() before it says it is ready.
// It stops at "end", or when giveUp holds.
inline void followExpectations(const std::vector<Recorder*>& members, const std::string& name, int first,
                               const std::function<bool()>& giveUp = [] { return false; })
{
    for (int step = first;; ++step)
    {
        const std::string expect = "expect-" + std::to_string(step);
        waitForFile(expect, 90s, [&] { return testsupport::hasMeeting("end") || giveUp(); });
        if (!testsupport::hasMeeting(expect))
            return;
        const std::vector<PlayerId> wanted = idsOf(testsupport::readFile(meetingFile(expect)));
        std::string answer = "1";
        // A member that the host removed (or whose session ended) has no say.
        for (Recorder* pMember : members)
            if (!pMember->waitFor(
                    [&] {
                        return !pMember->eventsOf(MessageId::terminateSession).empty() ||
                               pMember->players() == wanted;
                    },
                    15s))
                answer = "0 " + std::to_string(pMember->localId()) + " has " + idsText(pMember->players());
        publish("agreed-" + std::to_string(step) + "-" + name, answer);
    }
}

// The test's side: every named child agrees on the list ids at step n.
inline bool agreeEverywhere(int step, std::vector<PlayerId> ids, const std::vector<std::string>& names)
{
    std::sort(ids.begin(), ids.end());
    publish("expect-" + std::to_string(step), idsText(ids));
    bool all = true;
    for (const std::string& name : names)
    {
        const std::string agreed = "agreed-" + std::to_string(step) + "-" + name;
        const std::string answer = waitForFile(agreed, 20s) ? testsupport::readFile(meetingFile(agreed)) : "none";
        if (answer != "1")
        {
            std::printf("step %d: %s answers %s, not %s\n", step, name.c_str(), answer.c_str(), idsText(ids).c_str());
            all = false;
        }
    }
    return all;
}

inline std::size_t countEvents(Recorder& r, MessageId id) { return r.eventsOf(id).size(); }

// The lines of one kind, e.g. all "create" lines.
inline std::vector<std::vector<std::string>> linesOfKind(const std::string& output, const std::string& kind)
{
    std::vector<std::vector<std::string>> out;
    for (auto& line : linesOf(output))
        if (!line.empty() && line[0] == kind)
            out.push_back(line);
    return out;
}

inline PlayerId idOf(const std::string& word) { return static_cast<PlayerId>(std::stoul(word)); }

} // namespace sessiontest
