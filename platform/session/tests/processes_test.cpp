// Sessions between several processes on 127.0.0.1: the test process plays one peer, children of the
// same program (SessionChild.Run with a role in the environment) play the others. Processes meet
// through files in the test folder; every wait is bounded.

#include "platform/session/tests/children.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace sessiontest;

namespace
{
// The searching child prints ids in this form and the test formats its own id the same way, so the
// two can be compared as text.
std::string guidText(const Guid& g)
{
    // The text takes 36 characters and the closing zero, so 64 leaves room.
    char text[64];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

class SessionProcesses : public testing::Test
{
protected:
    // This sets the time-out of the test process only. Children set theirs in SessionChild.Run,
    // where the default of 2000 ms matches.
    void SetUp() override { setLinkTimeout(2s); }
};

// --- the child's roles --------------------------------------------------------------------------

void runJoiner(Recorder& r, std::uint16_t port, Guid instance = {})
{
    std::printf("E connect %d\n", r.join(port, instance));
    // The outcome of the wait is not needed: a time-out leaves the event list empty, and the check
    // below handles that together with a refused join.
    r.waitForEvent(MessageId::connectComplete);
    const auto done = r.eventsOf(MessageId::connectComplete);
    if (done.empty() || done[0].result != result::ok)
        return;
    const PlayerId self = r.localId();
    const std::uint8_t ping[] = {'s', 'e', 'l', 'f'};
    // A message to the member's own id has to come back as received from itself. The test looks
    // for it in the "received" lines.
    std::printf("E selfsend %d\n", r.peer.sendTo(self, ping, sizeof ping, 0, nullptr, sendGuaranteed));
    r.waitFor([&] { return r.receivedCount(self) >= 1; }, 5s);

    // Counts create events, not present players, and includes the member itself and the host. With
    // 3, a joiner waits for the host, itself and one more.
    const auto players = static_cast<std::size_t>(std::stoul(env("VL2_SESSION_PLAYERS", "2")));
    r.waitFor([&] { return countEvents(r, MessageId::createPlayer) >= players; }, 10s);

    const auto sends = static_cast<std::uint32_t>(std::stoul(env("VL2_SESSION_SEND", "0")));
    if (sends > 0)
    {
        // The joiner is not told the host's id directly, so it takes the player whose create event
        // carries the host flag.
        PlayerId host = 0;
        for (const Event& e : r.eventsOf(MessageId::createPlayer))
            if (e.info.flags & playerHost)
                host = e.player;
        // Each message is 100 bytes, with its number in the first four and filler after them. The
        // number is copied in native byte order, which is enough between processes of one machine.
        std::vector<std::uint8_t> message(100, 0x5A);
        for (std::uint32_t i = 0; i < sends; ++i)
        {
            std::memcpy(message.data(), &i, 4);
            // Only failures are printed, so a good run leaves no "sendfailed" line at all, and the
            // test checks for that.
            const Result sent = r.peer.sendTo(host, message.data(), 100, 0, nullptr, sendGuaranteed | sendNoComplete);
            if (sent < 0)
                std::printf("E sendfailed %u %d\n", i, sent);
        }
        // One buffer serves both limit checks: its full length is one byte too long and must be
        // refused, then the same buffer less one byte must be accepted.
        std::vector<std::uint8_t> largest(maximumMessageSize + 1, 0xA5);
        std::printf("E send2049 %d\n",
                    r.peer.sendTo(host, largest.data(), maximumMessageSize + 1, 0, nullptr, sendGuaranteed));
        // Gives the last message the number 0xFFFFFFFF, which the loop above never reaches, so it
        // can't be taken for a numbered one.
        std::memset(largest.data(), 0xFF, 4);
        std::printf("E send2048 %d\n",
                    r.peer.sendTo(host, largest.data(), maximumMessageSize, 0, nullptr, sendGuaranteed));
    }
}

// Several members in one process, joining one after another; member i prints "C<i>" lines.
void runCrowd()
{
    const auto port = static_cast<std::uint16_t>(std::stoul(env("VL2_SESSION_PORT", "0")));
    const auto count = std::stoul(env("VL2_SESSION_CROWD", "1"));
    // The recorders are held by pointer so that their addresses stay fixed while the vector grows
    // and members are already running.
    std::vector<std::unique_ptr<Recorder>> crowd;
    for (unsigned long i = 0; i < count; ++i)
    {
        auto pMember = std::make_unique<Recorder>();
        pMember->start();
        PlayerInfo info;
        // The name and the output prefix use the same index: member "c13" prints its lines with
        // "C13".
        info.name = wide("c" + std::to_string(i));
        pMember->peer.setPeerInfo(info, infoName, 0);
        pMember->join(port);
        // The order matters: the first event may be read only once the wait has shown that there
        // is one.
        const bool joined = pMember->waitForEvent(MessageId::connectComplete, 15s) &&
                            pMember->eventsOf(MessageId::connectComplete)[0].result == result::ok;
        // A member that failed to join is kept too, so its events still get printed. Later members
        // are not tried.
        crowd.push_back(std::move(pMember));
        if (!joined)
            break;
    }
    // Must come before the ready file. Once that exists, the test may write "expect-1"; a child
    // that counted only then would start at step 2 and never answer step 1.
    const int firstStep = nextExpectation();
    touch("ready-crowd");
    std::vector<Recorder*> members;
    for (auto& pMember : crowd)
        members.push_back(pMember.get());
    // Blocks here until "end" appears, or until the next step has not come within the wait's
    // limit.
    followExpectations(members, "crowd", firstStep);
    // All members print before the first one closes. Otherwise the later reports would also
    // contain the departures caused by this shutdown.
    for (std::size_t i = 0; i < crowd.size(); ++i)
        crowd[i]->print(("C" + std::to_string(i)).c_str());
    std::fflush(stdout);
    for (auto& pMember : crowd)
        pMember->peer.close(0);
}

} // namespace

// Does the work of a child process and is a test only so that startChild can select it with a
// filter. In an ordinary run no role is set and it skips.
TEST(SessionChild, Run)
{
    const std::string role = env("VL2_SESSION_ROLE");
    if (role.empty())
        GTEST_SKIP() << "runs as a child of the session tests";
    // A test can give one child a longer time-out than the others, so that it notices a lost host
    // later than they do.
    setLinkTimeout(std::chrono::milliseconds(std::stoul(env("VL2_SESSION_TIMEOUT_MS", "2000"))));
    if (role == "crowd")
    {
        // The crowd creates its own recorders, so it branches off before the single one below is
        // started.
        runCrowd();
        return;
    }
    Recorder r;
    ASSERT_EQ(r.start(), result::ok);
    const std::string name = env("VL2_SESSION_NAME", "child");
    PlayerInfo info;
    info.name = wide(name);
    // The name is set before joining because the host already sees it in the connect request,
    // before it decides to admit the player.
    r.peer.setPeerInfo(info, infoName, setPeerInfoSync);
    const auto port = static_cast<std::uint16_t>(std::stoul(env("VL2_SESSION_PORT", "0")));
    const auto terminated = [&] { return !r.eventsOf(MessageId::terminateSession).empty(); };

    if (role == "joiner")
    {
        // Tells the test once this member has taken the lost host's successor as host.
        std::thread migrated;
        // Needs its own thread because runJoiner may still be waiting for a last player. In the
        // migration test that player is started only after this file appears, so signalling after
        // runJoiner would hold both sides up until the wait runs out.
        if (env("VL2_SESSION_SIGNAL_MIGRATE") == "1")
            migrated = std::thread([&] {
                if (r.waitForEvent(MessageId::hostMigrate, 30s))
                    testsupport::writeFile(meetingFile("migrated-" + name), "1");
            });
        runJoiner(r, port);
        // A thread that is still joinable when destroyed ends the program, and this one also uses
        // r and name by reference.
        if (migrated.joinable())
            migrated.join();
    }
    else if (role == "host")
    {
        // Without the flag the loss of this host ends the session instead of passing it on.
        const std::uint32_t flags = env("VL2_SESSION_MIGRATE") == "1" ? sessionMigrateHost : 0;
        std::printf("E hosted %d\n", r.hostSession(u"Travelling", flags));
        // Comes after hosting, since the test joins as soon as it can read the port. publish makes
        // the file appear whole, so a half-written number is never read.
        publish("port", std::to_string(r.peer.localPort()));
        waitForFile("die", 30s);
        // The report has to be printed here, because this role never reaches the common ending
        // below.
        r.print();
        std::_Exit(0); // gone without a word, as a killed process
    }
    else if (role == "searcher" || role == "later")
    {
        ApplicationDesc desc;
        desc.application = testApplication;
        // The address names neither host nor port, so the session has to be found by searching.
        const auto lan = tcpipAddress(u"", 0);
        AsyncHandle search = 0;
        const Result searching = r.peer.enumHosts(desc, lan.get(), nullptr, 0, 500, 0xFFFFFFFF, &search, 0);
        // The handle is printed so that the test can match it with the one in the "ended" line.
        std::printf("E search %d %u\n", searching, search);
        // That nothing arrives can't be waited for as an event, so this case waits a fixed time
        // and then reports the count.
        if (env("VL2_SESSION_EXPECT") == "silence")
        {
            std::this_thread::sleep_for(1500ms);
            std::printf("E responses %zu\n", countEvents(r, MessageId::enumHostsResponse));
        }
        else if (r.waitForEvent(MessageId::enumHostsResponse, 5s))
        {
            // The host may answer a running search more than once. Only the first response is
            // used, so the test can expect exactly one "answer" line.
            const Event found = r.eventsOf(MessageId::enumHostsResponse)[0];
            // The test picks these fields by position, so their order is part of the format. A
            // blank in the session name would shift those after it.
            std::printf("E answer %s %s %u %u %s %s\n", found.sender.c_str(), text(found.desc.sessionName).c_str(),
                        found.desc.currentPlayers, found.desc.maxPlayers, guidText(found.desc.instance).c_str(),
                        guidText(found.desc.application).c_str());
            if (role == "later")
            {
                std::printf("E cancel %d\n", r.peer.cancelAsyncOperation(search, 0));
                runJoiner(r, static_cast<std::uint16_t>(std::stoul(found.sender.substr(found.sender.find(':') + 1))),
                          found.desc.instance);
            }
        }
        if (role == "searcher")
        {
            std::printf("E cancel %d\n", r.peer.cancelAsyncOperation(search, 0));
            // The cancelled search still reports its end as an event, so the child waits for it
            // before printing.
            r.waitForEvent(MessageId::asyncOpComplete, 3s);
            for (const Event& e : r.eventsOf(MessageId::asyncOpComplete))
                std::printf("E ended %u %d\n", e.handle, e.result);
        }
    }
    // As in runCrowd, the step is read before the ready file is written, so that no expectation is
    // skipped.
    const int firstStep = nextExpectation();
    // Written whatever came of the join, so a ready file says that the child got this far, not
    // that it is a member.
    testsupport::writeFile(meetingFile("ready-" + name), "1");
    // Searchers and refused joiners skip the agreement steps and finish at once. That lets a test
    // wait for such a child without having written "end".
    if (role != "searcher" && r.eventsOf(MessageId::connectComplete).size() == 1 &&
        r.eventsOf(MessageId::connectComplete)[0].result == result::ok)
    {
        // Stopping on terminated lets a member leave whose session is over. The tests that remove
        // a player or kill the only host wait for such a child before any "end".
        followExpectations({&r}, name, firstStep, terminated);
        // A player that joined late may still be linking on a loaded machine.
        const auto players = static_cast<std::size_t>(std::stoul(env("VL2_SESSION_PLAYERS", "2")));
        // This wait also ends when the session does, since the missing players can't come any
        // more.
        r.waitFor([&] { return terminated() || countEvents(r, MessageId::createPlayer) >= players; }, 5s);
    }
    // Printing before closing keeps the member's own shutdown out of its report.
    r.print();
    r.peer.close(0);
}

TEST_F(SessionProcesses, HostAndJoinersSeeEveryPlayerOnceWithItsFlags)
{
    Recorder host;
    ASSERT_EQ(host.start(), result::ok);
    ASSERT_EQ(host.hostSession(u"Arena", sessionMigrateHost), result::ok);
    const std::string port = "VL2_SESSION_PORT=" + std::to_string(host.peer.localPort());
    Child a = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=ann", "VL2_SESSION_PLAYERS=3"});
    // Both joiners start together and may be admitted in either order, so the checks below find
    // ids by name and never by position.
    Child b = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=bob", "VL2_SESSION_PLAYERS=3"});
    EXPECT_TRUE(host.waitFor([&] { return countEvents(host, MessageId::createPlayer) >= 3; }, 15s));
    // Each ready file comes after that joiner's own wait for three players, so "end" does not
    // normally cut the linking short.
    EXPECT_TRUE(waitForFile("ready-ann", 15s) && waitForFile("ready-bob", 15s));
    touch("end");
    const std::string outA = a.wait();
    const std::string outB = b.wait();

    // The host's own view: itself LOCAL | HOST, each joiner plain, names from the joiners.
    std::map<std::string, PlayerId> ids;
    for (const Event& e : host.eventsOf(MessageId::createPlayer))
    {
        EXPECT_EQ(e.infoResult, result::ok);
        EXPECT_NE(e.player, 0u);
        // Keyed by name: two players with the same name would share one entry and the size check
        // below would fail.
        ids[text(e.info.name)] = e.player;
        // The flags depend on who looks. Here the host is local and host, while the same player is
        // host only in the joiners' lists.
        EXPECT_EQ(e.info.flags, text(e.info.name) == "host Arena" ? (playerLocal | playerHost) : 0u) << text(e.info.name);
    }
    ASSERT_EQ(ids.size(), 3u);
    ASSERT_TRUE(ids.count("ann") && ids.count("bob"));

    // Each joiner: connect pending, complete 0, one create per player with the same id as at the host.
    for (const auto& [name, output] : {std::pair{"ann", outA}, std::pair{"bob", outB}})
    {
        SCOPED_TRACE(name + std::string("\n") + output);
        ASSERT_EQ(linesOfKind(output, "connect").size(), 1u);
        EXPECT_EQ(std::stoi(linesOfKind(output, "connect")[0][1]), result::pending);
        ASSERT_EQ(linesOfKind(output, "complete").size(), 1u);
        EXPECT_EQ(linesOfKind(output, "complete")[0][1], "0");
        std::map<std::string, std::pair<PlayerId, std::uint32_t>> seen;
        // In a "create" line word 1 is the id, word 2 the flags and the name starts at word 4.
        // "host Arena" arrives as two words and is joined again, while "ann" has just one.
        for (const auto& line : linesOfKind(output, "create"))
            seen[line.size() > 4 ? line[4] + (line.size() > 5 ? " " + line[5] : "") : ""] = {idOf(line[1]), std::stoul(line[2])};
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen["host Arena"], std::make_pair(ids["host Arena"], playerHost));
        EXPECT_EQ(seen[name], std::make_pair(ids[name], playerLocal));
        // The other joiner carries no flags, neither local nor host.
        const std::string other = std::string(name) == "ann" ? "bob" : "ann";
        EXPECT_EQ(seen[other], std::make_pair(ids[other], 0u));
        // The message to its own id came back, from itself.
        const auto received = linesOfKind(output, "received");
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(idOf(received[0][1]), ids[name]);
    }
}

TEST_F(SessionProcesses, GuaranteedMessagesOfTwoSendersArriveInTheirOrder)
{
    Recorder host;
    ASSERT_EQ(host.start(), result::ok);
    ASSERT_EQ(host.hostSession(u"Flood", 0), result::ok);
    const std::string port = "VL2_SESSION_PORT=" + std::to_string(host.peer.localPort());
    // With three players expected, each joiner normally holds its messages back until the other
    // one is in, so the two streams overlap.
    Child a = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=ann", "VL2_SESSION_PLAYERS=3",
                          "VL2_SESSION_SEND=10000"});
    Child b = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=bob", "VL2_SESSION_PLAYERS=3",
                          "VL2_SESSION_SEND=10000"});
    const auto start = std::chrono::steady_clock::now();
    // Everyone in, then 10,001 messages from each joiner (the 2,049-byte one was refused).
    EXPECT_TRUE(host.waitFor([&] { return countEvents(host, MessageId::createPlayer) >= 3; }, 15s));
    std::vector<PlayerId> joiners;
    // Leaves out the host's own player, which is the local one here.
    for (const Event& e : host.eventsOf(MessageId::createPlayer))
        if (!(e.info.flags & playerLocal))
            joiners.push_back(e.player);
    ASSERT_EQ(joiners.size(), 2u);
    EXPECT_TRUE(host.waitFor(
        [&] { return host.receivedCount(joiners[0]) >= 10001 && host.receivedCount(joiners[1]) >= 10001; }, 30s));
    // The two waits above could take 45 s together, so this is a tighter limit on the whole run.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 35s);
    // Comes only after everything has arrived, because the joiners close their links on "end".
    touch("end");
    const std::string outA = a.wait();
    const std::string outB = b.wait();

    const auto received = host.received();
    for (const PlayerId sender : joiners)
    {
        SCOPED_TRACE(sender);
        const auto& messages = received.at(sender);
        // The wait accepted 10001 or more, so the exact count is checked here: a message delivered
        // twice would show.
        ASSERT_EQ(messages.size(), 10001u);
        for (std::uint32_t i = 0; i < 10000; ++i)
        {
            ASSERT_EQ(messages[i].size(), 100u);
            std::uint32_t seq = 0;
            std::memcpy(&seq, messages[i].data(), 4);
            // Comparing with the index catches lost, repeated and swapped messages alike. Order is
            // checked for each sender alone, since nothing is promised between the two.
            ASSERT_EQ(seq, i) << "out of order";
        }
        EXPECT_EQ(messages[10000].size(), maximumMessageSize);
    }
    for (const std::string& output : {outA, outB})
    {
        EXPECT_TRUE(linesOfKind(output, "sendfailed").empty()) << output;
        ASSERT_EQ(linesOfKind(output, "send2049").size(), 1u) << output;
        // Negative results are failures. An accepted send may return 0 or a positive value.
        EXPECT_LT(std::stoi(linesOfKind(output, "send2049")[0][1]), 0);
        EXPECT_GE(std::stoi(linesOfKind(output, "send2048")[0][1]), 0);
    }
}

TEST_F(SessionProcesses, SearchFindsTheSessionAndARefusingHostStaysSilent)
{
    Recorder host;
    ASSERT_EQ(host.start(), result::ok);
    ASSERT_EQ(host.hostSession(u"Arena", sessionMigrateHost), result::ok);
    ApplicationDesc desc;
    // With no buffer the call only reports that one is needed. The second call fetches the
    // description, whose instance id is compared with the search's answer.
    ASSERT_EQ(host.peer.getApplicationDesc(nullptr, 0), result::bufferTooSmall);
    ASSERT_EQ(host.peer.getApplicationDesc(&desc, 0), result::ok);

    // The test thread blocks here until the child has ended, so the host has to answer the search
    // without its help.
    const std::string found = startChild({"VL2_SESSION_ROLE=searcher", "VL2_SESSION_NAME=s1"}).wait();
    SCOPED_TRACE(found);
    const auto answers = linesOfKind(found, "answer");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][1], "127.0.0.1:" + std::to_string(host.peer.localPort()));
    EXPECT_EQ(answers[0][2], "Arena");
    // The host counts itself as a player, so a session without joiners has one.
    EXPECT_EQ(answers[0][3], "1");
    EXPECT_EQ(answers[0][4], "16");
    EXPECT_EQ(answers[0][5], guidText(desc.instance));
    EXPECT_EQ(answers[0][6], "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    const auto search = linesOfKind(found, "search");
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(std::stoi(search[0][1]), result::pending);
    const auto ended = linesOfKind(found, "ended");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0][1], search[0][2]); // the search's own handle
    // Shows that the host was asked and that the answer came through its query handler, which the
    // second half relies on.
    EXPECT_FALSE(host.eventsOf(MessageId::enumHostsQuery).empty());

    // Changes only the answer to later queries. The search above succeeded against the same host,
    // so silence now comes from the refusal.
    host.queryAnswer = result::hostRejectedEnum;
    const std::string silent =
        startChild({"VL2_SESSION_ROLE=searcher", "VL2_SESSION_NAME=s2", "VL2_SESSION_EXPECT=silence"}).wait();
    ASSERT_EQ(linesOfKind(silent, "responses").size(), 1u) << silent;
    EXPECT_EQ(linesOfKind(silent, "responses")[0][1], "0") << silent;
}

TEST_F(SessionProcesses, ARefusedJoinerIsAnnouncedToNoOne)
{
    Recorder host;
    ASSERT_EQ(host.start(), result::ok);
    ASSERT_EQ(host.hostSession(u"Arena", sessionMigrateHost), result::ok);
    const std::string port = "VL2_SESSION_PORT=" + std::to_string(host.peer.localPort());
    Child member = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=ann", "VL2_SESSION_PLAYERS=2"});
    ASSERT_TRUE(waitForFile("ready-ann", 15s));
    // Set only once ann is in: the same answer given earlier would have turned her away too.
    host.connectAnswer = result::cantCreatePlayer;
    // Waits for the refused child to end. It needs no "end" file, because it never enters the
    // agreement steps.
    const std::string refused =
        startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=zed", "VL2_SESSION_PLAYERS=2"}).wait();
    // Leaves time for a wrong announcement to reach ann before she prints her report.
    std::this_thread::sleep_for(300ms);
    touch("end");
    const std::string outMember = member.wait();

    SCOPED_TRACE(refused + "\n" + outMember);
    EXPECT_EQ(std::stoi(linesOfKind(refused, "connect")[0][1]), result::pending);
    ASSERT_EQ(linesOfKind(refused, "complete").size(), 1u);
    EXPECT_EQ(std::stoi(linesOfKind(refused, "complete")[0][1]), result::cantCreatePlayer);
    EXPECT_TRUE(linesOfKind(refused, "create").empty());
    // The host and ann herself, and no third create for zed.
    EXPECT_EQ(linesOfKind(outMember, "create").size(), 2u);
    EXPECT_EQ(countEvents(host, MessageId::createPlayer), 2u);
    // The host is asked about both joiners, also the one it refuses, but not about itself.
    ASSERT_EQ(host.eventsOf(MessageId::indicateConnect).size(), 2u);
    EXPECT_EQ(text(host.eventsOf(MessageId::indicateConnect)[1].info.name), "zed");
}

TEST_F(SessionProcesses, KilledHostMigratesToTheLowestIdWhoAdmitsALaterJoiner)
{
    // The old host runs as a child because it has to die as a process. The test process plays the
    // survivor that takes over.
    Child oldHost = startChild({"VL2_SESSION_ROLE=host", "VL2_SESSION_MIGRATE=1", "VL2_SESSION_NAME=old"});
    ASSERT_TRUE(waitForFile("port", 10s));
    const std::string portText = testsupport::readFile(meetingFile("port"));
    Recorder me;
    ASSERT_EQ(me.start(), result::ok);
    PlayerInfo info;
    info.name = u"first";
    me.peer.setPeerInfo(info, infoName, 0);
    ASSERT_EQ(me.join(static_cast<std::uint16_t>(std::stoul(portText))), result::pending);
    ASSERT_TRUE(me.waitForEvent(MessageId::connectComplete));
    ASSERT_EQ(me.eventsOf(MessageId::connectComplete)[0].result, result::ok);
    // Started only after this process has completed its own join, which gives it the higher id.
    // The four players it waits for include the old host and the later joiner.
    Child second = startChild({"VL2_SESSION_ROLE=joiner", "VL2_SESSION_PORT=" + portText, "VL2_SESSION_NAME=second",
                               "VL2_SESSION_PLAYERS=4", "VL2_SESSION_SIGNAL_MIGRATE=1"});
    // "die" must not come before both survivors are in: the old host, this process and the second
    // one make three.
    ASSERT_TRUE(me.waitFor([&] { return countEvents(me, MessageId::createPlayer) >= 3; }, 15s));
    PlayerId hostId = 0;
    PlayerId secondId = 0;
    for (const Event& e : me.eventsOf(MessageId::createPlayer))
    {
        if (e.info.flags & playerHost)
            hostId = e.player;
        else if (!(e.info.flags & playerLocal))
            secondId = e.player;
    }
    const PlayerId myId = me.localId();
    ASSERT_LT(myId, secondId); // joined first: the lower id

    touch("die");
    oldHost.wait();
    ASSERT_TRUE(me.waitForEvent(MessageId::hostMigrate, 10s));
    const auto events = me.events();
    std::vector<std::string> order;
    // Keeps just these two kinds, so other events may come between them while their order stays
    // exact.
    for (const Event& e : events)
        if (e.id == MessageId::destroyPlayer || e.id == MessageId::hostMigrate)
            order.push_back((e.id == MessageId::destroyPlayer ? "destroy " : "migrate ") + std::to_string(e.player) +
                            (e.id == MessageId::destroyPlayer ? " " + std::to_string(e.reason) : ""));
    // The old host must be gone before its successor is named. The 2 is the number of the
    // lost-connection reason.
    EXPECT_EQ(order, (std::vector<std::string>{"destroy " + std::to_string(hostId) + " 2",
                                               "migrate " + std::to_string(myId)}));
    PlayerInfo mine;
    ASSERT_EQ(me.peer.getPeerInfo(myId, &mine, 0), result::ok);
    EXPECT_EQ(mine.flags, playerLocal | playerHost);

    // Once both survivors follow the new host, a later joiner finds the session by search there
    // and gets a fresh id.
    ASSERT_TRUE(waitForFile("migrated-second", 15s));
    // Three players are enough here: the new host, the second survivor and the joiner itself. The
    // dead host is no longer in the list.
    Child later = startChild({"VL2_SESSION_ROLE=later", "VL2_SESSION_NAME=third", "VL2_SESSION_PLAYERS=3"});
    EXPECT_TRUE(me.waitFor([&] { return countEvents(me, MessageId::createPlayer) >= 4; }, 15s));
    EXPECT_TRUE(waitForFile("ready-third", 15s));
    std::this_thread::sleep_for(300ms);
    touch("end");
    const std::string outSecond = second.wait();
    const std::string outLater = later.wait();
    SCOPED_TRACE(outSecond + "\n" + outLater);

    const auto creates = me.eventsOf(MessageId::createPlayer);
    // Create events are never taken back, so the dead host still counts among the four, and the
    // later joiner is the last.
    ASSERT_EQ(creates.size(), 4u);
    const PlayerId laterId = creates[3].player;
    // A higher id than the last one given out shows that the new host carries the numbering on and
    // does not hand out the dead host's id again.
    EXPECT_GT(laterId, secondId);
    EXPECT_EQ(text(creates[3].info.name), "third");
    // The other survivor agreed and saw the later joiner too.
    const auto secondOrder = linesOf(outSecond);
    bool destroyed = false, migrated = false, sawLater = false;
    for (const auto& line : secondOrder)
    {
        // True only if the reason is 2 and no "migrate" line came before, so this flag checks the
        // order at the second survivor as well.
        if (line[0] == "destroy" && idOf(line[1]) == hostId)
            destroyed = line[2] == "2" && !migrated;
        if (line[0] == "migrate")
            migrated = idOf(line[1]) == myId;
        if (line[0] == "create" && idOf(line[1]) == laterId)
            sawLater = true;
    }
    EXPECT_TRUE(destroyed && migrated && sawLater);
    // The later joiner sees the new host as host.
    bool hostFlag = false;
    // The later joiner never knew the old host, so it must get the new one with the host flag from
    // the start.
    for (const auto& line : linesOfKind(outLater, "create"))
        if (idOf(line[1]) == myId)
            hostFlag = std::stoul(line[2]) == playerHost;
    EXPECT_TRUE(hostFlag);
}

TEST_F(SessionProcesses, DestroyPeerRemovesOneAndTheOthersAreTold)
{
    Recorder host;
    ASSERT_EQ(host.start(), result::ok);
    ASSERT_EQ(host.hostSession(u"Arena", sessionMigrateHost), result::ok);
    const std::string port = "VL2_SESSION_PORT=" + std::to_string(host.peer.localPort());
    Child a = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=ann", "VL2_SESSION_PLAYERS=3"});
    Child b = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=bob", "VL2_SESSION_PLAYERS=3"});
    // Both must be linked first, so that bob knows ann and has something to be told when she is
    // removed.
    ASSERT_TRUE(waitForFile("ready-ann", 15s) && waitForFile("ready-bob", 15s));
    PlayerId annId = 0;
    PlayerId bobId = 0;
    for (const Event& e : host.eventsOf(MessageId::createPlayer))
    {
        if (text(e.info.name) == "ann")
            annId = e.player;
        if (text(e.info.name) == "bob")
            bobId = e.player;
    }
    ASSERT_NE(annId, 0u);
    ASSERT_NE(bobId, 0u);
    ASSERT_EQ(host.peer.destroyPeer(annId, nullptr, 0, 0), result::ok);
    EXPECT_LT(host.peer.destroyPeer(annId, nullptr, 0, 0), 0); // already gone: nothing more
    // Ann ends without "end", because losing her session makes followExpectations give up.
    const std::string outA = a.wait();
    // Bob has to hear of the removal before "end" lets him close and print.
    std::this_thread::sleep_for(500ms);
    touch("end");
    const std::string outB = b.wait();
    SCOPED_TRACE(outA + "\n" + outB);

    ASSERT_EQ(linesOfKind(outA, "terminate").size(), 1u);
    EXPECT_EQ(std::stoi(linesOfKind(outA, "terminate")[0][1]), result::hostTerminatedSession);
    // The removed player is told only that her session ended. She gets no destroy events for
    // herself or the others.
    EXPECT_TRUE(linesOfKind(outA, "destroy").empty());
    const auto destroyedAtB = linesOfKind(outB, "destroy");
    ASSERT_EQ(destroyedAtB.size(), 1u);
    EXPECT_EQ(idOf(destroyedAtB[0][1]), annId);
    // The printed number of reasonDestroyedByHost, which the host's own event shows below.
    EXPECT_EQ(destroyedAtB[0][2], "4");
    // At the host: ann once, by the host; bob later, when he closed.
    EXPECT_TRUE(host.waitFor([&] { return countEvents(host, MessageId::destroyPlayer) >= 2; }, 5s));
    const auto destroyedAtHost = host.eventsOf(MessageId::destroyPlayer);
    ASSERT_EQ(destroyedAtHost.size(), 2u);
    EXPECT_EQ(destroyedAtHost[0].player, annId);
    EXPECT_EQ(destroyedAtHost[0].reason, reasonDestroyedByHost);
    EXPECT_EQ(destroyedAtHost[1].player, bobId);
    EXPECT_EQ(destroyedAtHost[1].reason, reasonNormal);
}

TEST_F(SessionProcesses, KilledHostWithoutMigrationEndsTheSessionAtEverySurvivor)
{
    // Started without VL2_SESSION_MIGRATE, so it hosts with no flags and nobody may take over.
    Child oldHost = startChild({"VL2_SESSION_ROLE=host", "VL2_SESSION_NAME=old"});
    ASSERT_TRUE(waitForFile("port", 10s));
    const std::string portText = testsupport::readFile(meetingFile("port"));
    Recorder me;
    ASSERT_EQ(me.start(), result::ok);
    ASSERT_EQ(me.join(static_cast<std::uint16_t>(std::stoul(portText))), result::pending);
    ASSERT_TRUE(me.waitForEvent(MessageId::connectComplete));
    Child other = startChild({"VL2_SESSION_ROLE=joiner", "VL2_SESSION_PORT=" + portText, "VL2_SESSION_NAME=other",
                              "VL2_SESSION_PLAYERS=3"});
    // The other survivor has to be in the session before the host dies, or it would have no end to
    // report.
    ASSERT_TRUE(waitForFile("ready-other", 15s));
    touch("die");
    oldHost.wait();
    EXPECT_TRUE(me.waitForEvent(MessageId::terminateSession, 10s));
    // No "end" is written in this test: the child finishes because its session was terminated.
    const std::string outOther = other.wait();
    SCOPED_TRACE(outOther);
    ASSERT_EQ(me.eventsOf(MessageId::terminateSession).size(), 1u);
    // The reason tells a lost host from a removal, which arrives as hostTerminatedSession.
    EXPECT_EQ(me.eventsOf(MessageId::terminateSession)[0].result, result::connectionLost);
    ASSERT_EQ(linesOfKind(outOther, "terminate").size(), 1u);
    EXPECT_EQ(std::stoi(linesOfKind(outOther, "terminate")[0][1]), result::connectionLost);
    EXPECT_TRUE(me.eventsOf(MessageId::hostMigrate).empty());
}
