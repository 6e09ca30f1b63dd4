// veltrano-fleet against a venue of 50 simulated rooms behind one Debian ser2net on loopback,
// with two dead addresses among them: status, drift, metrics, pull, a verified push, a room
// whose server closes during the push, the history, and the inventory's mistakes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "devicesim/device_state.h"
#include "devicesim/simulator.h"
#include "link/port_faults.h"
#include "link/tuning_file.h"
#include "params/names.h"
#include "tests/fleet/fleet_run.h"
#include "tests/support/hostile_server.h"
#include "tests/support/ser2net.h"
#include "tests/support/tcp_server.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using fleettest::FleetRun;
using fleettest::RunFleet;
using nlohmann::json;

// Index i means the same room throughout: sims[i], the server's Address(i) and RoomName(i).
constexpr int kRooms = 50;
// Where the two dead addresses stand in the inventory: never first, so the canary is alive.
constexpr int kDeadAt[] = {10, 30};
// The rooms whose tuning a technician changed with veltrano-tune set.
constexpr int kChanged[] = {7, 23};
// In the order status and diff report them, since the lists are compared element by element. They
// must match the two names set through the tune program in the first test.
const std::vector<std::string> kChangedNames = {"music.volume", "front-left.band3.gain"};

// Two digits, so 7 gives room-07. The same name serves as port folder, inventory name and backup
// file name.
std::string RoomName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "room-%02d", i);
  return name;
}

// The rooms and their server, started once for the whole suite.
struct Rack {
  // Declared first: dir is initialised from it, and it is destroyed after the server and the
  // simulators that use the folder.
  testsupport::TempFolder folder{"veltrano-venue"};
  fs::path dir = folder.path();
  std::vector<std::unique_ptr<devicesim::Simulator>> sims;
  std::unique_ptr<testsupport::Ser2net> server;
  std::vector<std::string> dead;  // addresses nobody listens on
  // Empty means the whole rack started. A constructor cannot return a failure, so it is kept here
  // for SetUp to assert on.
  std::string error;

  // Simulators go first because the server needs their device names. Stopping early leaves server
  // null or not running and dead empty, so error has to be looked at before a test uses either.
  Rack() {
    std::vector<std::string> devices;
    for (int i = 0; i < kRooms; ++i) {
      devicesim::SimulatorOptions options;
      options.portDir = dir / "ports" / RoomName(i);
      sims.push_back(std::make_unique<devicesim::Simulator>(options));
      if (!sims.back()->Start(&error)) return;
      devices.push_back(sims.back()->SlaveName());
    }
    server = std::make_unique<testsupport::Ser2net>(devices, false, dir);
    if (!server->Start(&error)) return;
    for (size_t i = 0; i < std::size(kDeadAt); ++i)
      dead.push_back("socket://127.0.0.1:" + std::to_string(testsupport::RefusingPort()));
  }
  ~Rack() {
    // The server holds the simulators' devices, so it goes before they do.
    server.reset();
    sims.clear();
  }
};

// Built on the first call and kept until the program ends. Device state therefore carries over
// from one test to the next, which is why SetUp puts the parameters back.
Rack& TheRack() {
  static Rack rack;
  return rack;
}

// Port and tuning go into the YAML as they stand here, so a test can also put in a bad value. Of
// the tags, WriteInventory writes the first.
struct InventoryRoom {
  std::string name, port, tuning;
  std::vector<std::string> tags;
};

class Venue : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the bodies may rely on a running
  // rack and an existing golden/factory.slv.
  void SetUp() override {
    ASSERT_TRUE(TheRack().error.empty()) << TheRack().error;
    ASSERT_TRUE(folder_.ok());
    fs::create_directories(dir_ / "golden");
    ASSERT_TRUE(devlink::WriteTuningFile(dir_ / "golden/factory.slv",
                                         devicesim::DeviceState::FactoryBlock())
                    .Ok());
    // Every device starts as the factory made it.
    for (auto& sim : TheRack().sims)
      for (const params::NamedParameter& p : params::ParameterNames())
        sim->SetParameter(p.number, p.sub, Factory(p.name));
  }

  // Finds the parameter's number and sub by name, then reads that field from a fresh factory
  // block. Both look-ups are dereferenced unchecked, so the name must be one that ParameterNames
  // knows.
  static double Factory(const std::string& name) {
    const params::NamedParameter& p = *params::FindParameterName(name);
    const devlink::FullStateBlock block = devicesim::DeviceState::FactoryBlock();
    return devlink::ReadBlockField(block.data(), *devlink::FindBlockField(p.number, p.sub));
  }

  // The 50 rooms with the dead addresses among them, all on the factory tuning.
  std::vector<InventoryRoom> VenueRooms() const {
    std::vector<InventoryRoom> rooms;
    for (int i = 0; i < kRooms; ++i)
      rooms.push_back({RoomName(i), TheRack().server->Address(i), "golden/factory.slv", {"live"}});
    // Inserting in ascending order makes kDeadAt the final positions: dead-1 goes to 10, moving
    // room-10 to 11, and dead-2 then goes to 30 with dead-1 already counted. The list ends with 52
    // rooms. The dead ones get no tag, so --tag live leaves them out.
    for (size_t d = 0; d < std::size(kDeadAt); ++d) {
      rooms.insert(rooms.begin() + kDeadAt[d],
                   {"dead-" + std::to_string(d + 1), TheRack().dead[d], "golden/factory.slv", {}});
    }
    return rooms;
  }
  fs::path WriteInventory(const std::vector<InventoryRoom>& rooms,
                          const std::string& name = "venue.yaml") const {
    // The stream closes when the function returns, so the file is complete before the program
    // reads it. A second call with the same name replaces the file.
    std::ofstream out(dir_ / name);
    out << "rooms:\n";
    for (const InventoryRoom& r : rooms) {
      out << "  - name: \"" << r.name << "\"\n    port: " << r.port << "\n    tuning: " << r.tuning
          << "\n";
      if (!r.tags.empty()) out << "    tags: [" << r.tags.front() << "]\n";
    }
    return dir_ / name;
  }
  FleetRun Fleet(std::vector<std::string> args) const { return RunFleet(args, dir_); }
  static json Json(const FleetRun& r) {
    // With exceptions off, output that is not JSON becomes a discarded value, and the expectation
    // below shows what the program really printed.
    const json parsed = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << r.out << r.err;
    return parsed;
  }
  // The expected text is built by the same functions for ECONNREFUSED, so the tests pin the
  // address and the fault, not the wording.
  static std::string Refused(const std::string& address) {
    return params::Render(devlink::DescribeOpenFailure(address, ECONNREFUSED, false));
  }

  testsupport::TempFolder folder_{"veltrano-venue-run"};
  // Must follow folder_, from which it is initialised.
  const fs::path& dir_ = folder_.path();
};

// Each sample of a metrics file, by metric and room; every line either a sample, or HELP and
// TYPE before its metric's samples.
std::map<std::string, std::map<std::string, double>> ParseMetrics(const std::string& text) {
  static const std::regex help(R"(# HELP (veltrano_[a-z_]+) \S.*)");
  static const std::regex type(R"(# TYPE (veltrano_[a-z_]+) (gauge|counter))");
  // The raw string needs its own delimiter because the pattern itself contains a closing
  // parenthesis followed by a quote. The room label may hold backslash escapes, and the value must
  // be plain digits, without sign, fraction or exponent.
  static const std::regex sample(R"re((veltrano_[a-z_]+)\{room="((?:[^"\\]|\\.)*)"\} (\d+))re");
  std::map<std::string, std::map<std::string, double>> samples;
  std::istringstream lines(text);
  std::string line, typed;
  std::smatch m;
  while (std::getline(lines, line)) {
    // A malformed HELP or TYPE line is not skipped: it falls through to the sample check and fails
    // there.
    if (std::regex_match(line, m, help)) continue;
    if (std::regex_match(line, m, type)) {
      // Remembers the metric last announced, so a sample standing under another metric's TYPE line
      // is caught below.
      typed = m[1];
      continue;
    }
    EXPECT_TRUE(std::regex_match(line, m, sample)) << line;
    EXPECT_EQ(m[1], typed) << line;
    samples[m[1]][m[2]] = std::stod(m[3]);
  }
  // The text format wants a line feed after the last line; getline alone would not notice that it
  // is missing.
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  return samples;
}

// The steps build on each other: status finds the drift, diff names it, push removes it, a second
// status confirms that, and history shows both status runs. Moving a step changes what the later
// ones should see.
TEST_F(Venue, StatusDriftPushAndHistoryAcrossFiftyRoomsBehindOneSer2net) {
  Rack& rack = TheRack();
  // Two rooms are given a changed tuning, made as a technician makes it.
  const std::string changed = (dir_ / "golden/changed.slv").string();
  {
    // Runs the real tune program through the shell, so its file format is tested against the fleet
    // program as well.
    const std::string tune =
        std::string(VELTRANO_TUNE_PROGRAM) + " set " + (dir_ / "golden/factory.slv").string() +
        " music.volume=45 front-left.band3.gain=-2 -o " + changed + " >/dev/null";
    ASSERT_EQ(std::system(tune.c_str()), 0);
    // If the factory values were already 45 and -2, the changed file would equal the factory one
    // and no drift could be expected.
    ASSERT_NE(Factory("music.volume"), 45);
    ASSERT_NE(Factory("front-left.band3.gain"), -2);
  }
  std::vector<InventoryRoom> rooms = VenueRooms();
  // The inventory changes, not the devices. Rooms 7 and 23 still run the factory tuning, so they
  // drift from the file now asked of them.
  for (InventoryRoom& r : rooms) {
    for (int c : kChanged)
      if (r.name == RoomName(c)) r.tuning = "golden/changed.slv";
  }
  const std::string inventory = WriteInventory(rooms).string();
  const std::string metrics = (dir_ / "metrics/veltrano.prom").string();
  // A folder of its own, so that counting its entries later shows whether a temporary was left
  // behind.
  fs::create_directories(dir_ / "metrics");

  FleetRun status = Fleet({"status", inventory, "--json", "--prometheus", metrics});
  // Status exits with 1 here because rooms are drifted or offline; the rows are still complete.
  EXPECT_EQ(status.exitCode, 1) << status.err;
  const json rows = Json(status);
  ASSERT_EQ(rows.size(), rooms.size());
  for (size_t i = 0; i < rooms.size(); ++i) {
    const json& row = rows[i];
    const std::string name = rooms[i].name;
    EXPECT_EQ(row["room"], name);
    if (name.rfind("dead-", 0) == 0) {
      // Whole objects are compared, so an extra or missing key fails too. An offline room reports
      // an empty drift list, not null.
      EXPECT_EQ(row, (json{{"room", name},
                           {"online", false},
                           {"drifted", json::array()},
                           {"error", Refused(rooms[i].port)}}));
    } else {
      const bool isChanged = name == RoomName(kChanged[0]) || name == RoomName(kChanged[1]);
      EXPECT_EQ(row, (json{{"room", name},
                           {"online", true},
                           {"drifted", isChanged ? json(kChangedNames) : json::array()},
                           {"error", nullptr}}));
    }
  }

  // The metrics, line by line.
  auto samples = ParseMetrics(fleettest::ReadAll(metrics));
  // Sizes are checked before the look-ups, because operator[] on a map adds a missing metric or
  // room with the value 0.
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_EQ(samples["veltrano_room_online"].size(), rooms.size());
  EXPECT_EQ(samples["veltrano_room_online"]["room-00"], 1);
  EXPECT_EQ(samples["veltrano_room_online"]["dead-1"], 0);
  EXPECT_EQ(samples["veltrano_room_drifted_parameters"][RoomName(kChanged[0])], 2);
  EXPECT_EQ(samples["veltrano_room_drifted_parameters"]["room-01"], 0);
  EXPECT_EQ(samples["veltrano_room_rejected_frames_total"]["room-01"], 0);
  // The dead rooms have not been seen yet, so they get no sample rather than a 0: 50 entries, not
  // 52. The next check uses count, which adds nothing to the map.
  EXPECT_EQ(samples["veltrano_room_last_seen_timestamp_seconds"].size(), size_t{kRooms});
  EXPECT_EQ(samples["veltrano_room_last_seen_timestamp_seconds"].count("dead-2"), 0u);
  const double now = static_cast<double>(std::time(nullptr));
  // The timestamp is taken while status runs, a little before now is read, hence the allowance of
  // 120 seconds.
  EXPECT_NEAR(samples["veltrano_room_last_seen_timestamp_seconds"]["room-49"], now, 120);
  // Readable by node-exporter's own user; and no temporary left beside it.
  EXPECT_NE(fs::status(metrics).permissions() & fs::perms::others_read, fs::perms::none);
  // One entry is the metrics file itself; a leftover temporary would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "metrics"), fs::directory_iterator{}), 1);

  // diff names the values on both sides.
  const FleetRun diff = Fleet({"diff", inventory, RoomName(kChanged[1]), "room-02"});
  EXPECT_EQ(diff.exitCode, 1) << diff.err;
  std::istringstream diffLines(diff.out);
  std::string line;
  // Keeps room and parameter by cutting at the second tab: the search for it starts one past the
  // first. The values after it are not compared.
  std::vector<std::string> seen;
  while (std::getline(diffLines, line))
    seen.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
  // Room-02 runs the tuning it is given and so adds no line. The order of the two parameters is
  // checked as well.
  EXPECT_EQ(seen, (std::vector<std::string>{RoomName(kChanged[1]) + "\tmusic.volume",
                                            RoomName(kChanged[1]) + "\tfront-left.band3.gain"}))
      << diff.out;

  // The push: 50 verified, the two dead ones reported, the others never held up by them.
  const FleetRun push = Fleet({"push", inventory, "--json"});
  // The two dead rooms alone make this 1; the 50 others are verified all the same.
  EXPECT_EQ(push.exitCode, 1) << push.err;
  const json pushed = Json(push);
  ASSERT_EQ(pushed.size(), rooms.size());
  int verified = 0;
  for (size_t i = 0; i < rooms.size(); ++i) {
    const bool dead = rooms[i].name.rfind("dead-", 0) == 0;
    verified += pushed[i]["verified"] == true;
    EXPECT_EQ(pushed[i]["verified"], !dead) << pushed[i];
    // A default json is null, which is what a room without a fault reports.
    EXPECT_EQ(pushed[i]["error"], dead ? json(Refused(rooms[i].port)) : json()) << pushed[i];
  }
  EXPECT_EQ(verified, kRooms);
  for (int c : kChanged) {
    // Parameter 1, sub 0 is music.volume. It is read from the simulator itself, so the program's
    // own word that it verified the push is not what is relied on.
    EXPECT_EQ(rack.sims[c]->GetParameter(1, 0), 45);
  }
  EXPECT_EQ(rack.sims[0]->GetParameter(1, 0), Factory("music.volume"));

  // Now every live room is as its tuning says.
  const FleetRun live = Fleet({"status", inventory, "--tag", "live"});
  // Status can exit with 0 here because the tag leaves out the dead rooms and the push has removed
  // the drift.
  EXPECT_EQ(live.exitCode, 0) << live.out << live.err;

  // The history: drifted, then not; the dead room offline with its fault.
  const FleetRun history = Fleet({"history", inventory, RoomName(kChanged[0]), "--json"});
  EXPECT_EQ(history.exitCode, 0) << history.err;
  const json runs = Json(history);
  // Two entries, oldest first, for the two status runs: the diff and the push in between added
  // none.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]["drifted"], 2);
  EXPECT_EQ(runs[1]["drifted"], 0);
  EXPECT_EQ(runs[1]["online"], true);
  const FleetRun deadHistory = Fleet({"history", inventory, "dead-1"});
  EXPECT_EQ(deadHistory.exitCode, 0) << deadHistory.err;
  // Fields are separated by tabs and the fault ends the line. Index 10 in rooms is dead-1, whose
  // port its fault names.
  EXPECT_NE(deadHistory.out.find("\t离线\t" + Refused(rooms[kDeadAt[0]].port) + "\n"),
            std::string::npos)
      << deadHistory.out;
}

TEST_F(Venue, PullSavesEachRoomsStateAndRefusesANameThatLeavesTheFolder) {
  Rack& rack = TheRack();
  // One room gets a volume set by hand, so its backup has to come from the device and not from the
  // tuning in the inventory.
  rack.sims[3]->SetParameter(1, 0, 12);
  const std::vector<InventoryRoom> rooms = VenueRooms();
  const fs::path backup = dir_ / "backup";
  const FleetRun pull = Fleet({"pull", WriteInventory(rooms).string(), "-o", backup.string()});
  // The dead rooms make the pull exit with 1, yet the files of the live rooms must all be there.
  EXPECT_EQ(pull.exitCode, 1) << pull.err;
  for (int i = 0; i < kRooms; ++i) {
    devlink::FullStateBlock saved{};
    // Asserted, since a failed read would leave nothing worth comparing.
    ASSERT_TRUE(devlink::ReadTuningFile(backup / (RoomName(i) + ".slv"), saved).Ok()) << i;
    EXPECT_EQ(saved, rack.sims[i]->StateBlock()) << i;
  }
  // Exactly 50 files, so a dead room leaves no empty or partial one.
  EXPECT_EQ(std::distance(fs::directory_iterator(backup), fs::directory_iterator{}), kRooms);
  for (size_t d = 0; d < std::size(kDeadAt); ++d) {
    EXPECT_NE(pull.err.find("veltrano-fleet: dead-" + std::to_string(d + 1) + ": " +
                            Refused(TheRack().dead[d]) + "\n"),
              std::string::npos)
        << pull.err;
  }

  // A name that would put its file elsewhere refuses the pull before anything is written.
  const fs::path inventory =
      WriteInventory({{"room-00", rack.server->Address(0), "golden/factory.slv", {}},
                      {"../escape", rack.server->Address(1), "golden/factory.slv", {}}},
                     "unsafe.yaml");
  const FleetRun unsafe = Fleet({"pull", inventory.string(), "-o", (dir_ / "out").string()});
  // Here 2 means the request was refused before work began, while 1 means it ran and some room had
  // a problem.
  EXPECT_EQ(unsafe.exitCode, 2);
  EXPECT_EQ(unsafe.err,
            "veltrano-fleet: " + inventory.string() + ":5: 房间名 ../escape 不能用作文件名\n");
  // Even the first room, whose name is usable, must not have been saved. Joined to out,
  // ../escape.slv would land beside that folder, hence the second path checked.
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  EXPECT_FALSE(fs::exists(dir_ / "escape.slv"));
}

// A server in front of a room's ser2net port that closes the connection as the first blocks
// arrive, as a server that restarts or loses its network during a push would.
class ClosingServer {
 public:
  // Cuts the first blocksToCut blocks and lets later ones through. The thread starts in the body,
  // when the members that Run uses are already initialised.
  ClosingServer(int upstreamPort, int blocksToCut)
      : upstreamPort_(upstreamPort), cutsLeft_(blocksToCut) {
    thread_ = std::thread([this] { Run(); });
  }
  // Serve's poll wakes at least every 50 ms and then sees stop_. The join must come before the
  // listener and the counters are destroyed.
  ~ClosingServer() {
    stop_ = true;
    thread_.join();
  }
  std::string Address() const { return listener_.Address("socket"); }
  int BlocksSeen() const { return blocks_; }

 private:
  // The caller owns the returned descriptor; -1 means the connection failed.
  static int ConnectUpstream(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  // One client at a time. Once Serve has closed a connection the loop accepts again, which is what
  // lets a retry reach the room.
  void Run() {
    while (!stop_) {
      if (!listener_.Accept(50)) continue;
      Serve();
    }
  }
  // Forwards both ways until either side closes, or a block is to be cut.
  void Serve() {
    // A new upstream connection for this client. If it fails, the loop is skipped and the client
    // is closed at once.
    const int up = ConnectUpstream(upstreamPort_);
    const int client = listener_.ClientFd();
    // Starts at zero with the connection, so a marker cannot be pieced together from two
    // connections.
    uint32_t recent = 0;  // the last three bytes from the client
    while (!stop_ && up >= 0) {
      pollfd fds[2] = {{client, POLLIN, 0}, {up, POLLIN, 0}};
      if (::poll(fds, 2, 50) <= 0) continue;
      uint8_t bytes[1024];
      // Tests for any event, not just POLLIN: a hang-up or error also leads to recv, whose result
      // then ends the loop.
      if (fds[1].revents != 0) {
        const ssize_t n = ::recv(up, bytes, sizeof bytes, 0);
        // MSG_NOSIGNAL keeps a peer that has already closed from killing the test with SIGPIPE.
        if (n <= 0 || ::send(client, bytes, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
      }
      if (fds[0].revents != 0) {
        const ssize_t n = ::recv(client, bytes, sizeof bytes, 0);
        if (n <= 0) break;
        ssize_t pass = n;
        for (ssize_t i = 0; i < n; ++i) {
          // The bytes 5A, FF, 00 make 0x5A, then 0x5AFF, then 0x5AFF00, and the mask drops older
          // bytes. As recent outlives the read, a marker split over two reads is still found.
          recent = ((recent << 8) | bytes[i]) & 0xFFFFFF;
          if (recent != 0x5AFF00) continue;
          ++blocks_;
          if (cutsLeft_ > 0) {
            --cutsLeft_;
            // With the marker ending at index 9 of a 200-byte read, pass is 10: ten bytes go on,
            // and pass differing from n then ends the loop.
            pass = i + 1;  // the block's start gets through, the rest never does
          }
          break;
        }
        if (::send(up, bytes, static_cast<size_t>(pass), MSG_NOSIGNAL) != pass || pass != n) break;
      }
    }
    // Both sides are closed, so the client sees its connection end and the room's port is free for
    // the next one.
    if (up >= 0) ::close(up);
    listener_.CloseClient();
  }

  testsupport::TcpListener listener_;
  int upstreamPort_;
  // Touched by the thread alone once it runs, so a plain int will do. The block count is atomic
  // because the test reads it meanwhile.
  int cutsLeft_;
  std::atomic<int> blocks_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(Venue, ARoomWhoseServerClosesDuringThePushIsRetriedFailedAndRolledBack) {
  Rack& rack = TheRack();
  const std::string address = rack.server->Address(5);
  // The port is what follows the last colon, so an address ending in :4005 gives 4005. Two cuts
  // cover the first try and its retry; the rollback's block is the third and gets through.
  ClosingServer closing(std::stoi(address.substr(address.rfind(':') + 1)), 2);
  std::string tune = std::string(VELTRANO_TUNE_PROGRAM) + " set " +
                     (dir_ / "golden/factory.slv").string() + " music.volume=33 >/dev/null -o " +
                     (dir_ / "golden/new.slv").string();
  ASSERT_EQ(std::system(tune.c_str()), 0);
  // The state the room had just before the push; the new tuning is never taken in full.
  rack.sims[5]->SetParameter(1, 0, 21);
  // Taken after the volume is set to 21, so a rollback must restore this state, not the factory's
  // and not the new file's 33.
  const devlink::FullStateBlock before = rack.sims[5]->StateBlock();
  // Simulators are shared by the suite and their frames add up, so what came before this push is
  // left out by index.
  const size_t framesBefore = rack.sims[5]->Frames().size();
  const fs::path inventory =
      WriteInventory({{"room-04", rack.server->Address(4), "golden/new.slv", {}},
                      {"closing", closing.Address(), "golden/new.slv", {}}});

  const FleetRun push = Fleet({"push", inventory.string(), "--rollback", "--json"});
  EXPECT_EQ(push.exitCode, 1) << push.err;
  const json rows = Json(push);
  ASSERT_EQ(rows.size(), 2u);
  // Room-04 goes straight to the server: the other room's failure must neither fail it nor roll it
  // back.
  EXPECT_EQ(
      rows[0],
      (json{{"room", "room-04"}, {"verified", true}, {"error", nullptr}, {"rolledBack", false}}));
  EXPECT_EQ(rows[1], (json{{"room", "closing"},
                           {"verified", false},
                           {"error", closing.Address() + ": 与设备的连接已断开"},
                           {"rolledBack", true}}));
  // Tried twice, then the state from before sent as the third block.
  EXPECT_EQ(closing.BlocksSeen(), 3);
  EXPECT_EQ(rack.sims[5]->StateBlock(), before);
  const std::vector<devicesim::ReceivedFrame> frames = rack.sims[5]->Frames();
  int blocks = 0;
  for (size_t i = framesBefore; i < frames.size(); ++i) {
    // Other kinds of frame arrive during a push too and are not counted.
    if (frames[i].kind != devicesim::FrameKind::kFullState) continue;
    ++blocks;
    EXPECT_EQ(frames[i].bytes, std::vector<uint8_t>(before.begin(), before.end()));
  }
  // The closing server saw three blocks, but the two cut ones never became full frames. The device
  // received one block, holding its earlier state.
  EXPECT_EQ(blocks, 1);
}

// The metrics of a room that has gone away still say when it was last seen, from the history.
TEST_F(Venue, ARoomThatGoesOfflineKeepsWhenItWasLastSeen) {
  const std::string metrics = (dir_ / "veltrano.prom").string();
  // Rewrites the same file with another port. The room keeps its name, and so its history, while
  // its address goes dead.
  const auto inventory = [&](const std::string& port) {
    return WriteInventory({{"KTV-101", port, "golden/factory.slv", {}}}).string();
  };
  const FleetRun up =
      Fleet({"status", inventory(TheRack().server->Address(8)), "--prometheus", metrics});
  ASSERT_EQ(up.exitCode, 0) << up.err;
  const double seen = ParseMetrics(
      fleettest::ReadAll(metrics))["veltrano_room_last_seen_timestamp_seconds"]["KTV-101"];
  // A missing sample would read as 0 from the map, so this also proves there is one to compare
  // with later.
  ASSERT_GT(seen, 0);
  const FleetRun down = Fleet({"status", inventory(TheRack().dead[0]), "--prometheus", metrics});
  EXPECT_EQ(down.exitCode, 1);
  EXPECT_EQ(down.out, "KTV-101\t离线\t" + Refused(TheRack().dead[0]) + "\n");
  auto samples = ParseMetrics(fleettest::ReadAll(metrics));
  EXPECT_EQ(samples["veltrano_room_online"]["KTV-101"], 0);
  // Equal to the second, not just near: the offline run must repeat the old time and not write its
  // own.
  EXPECT_EQ(samples["veltrano_room_last_seen_timestamp_seconds"]["KTV-101"], seen);
}

// Servers that misbehave are named as the window names them; one that answers the handshake
// and then says nothing leaves its room offline, not waiting.
TEST_F(Venue, MisbehavingServersAreToldWithTheirFault) {
  using testsupport::HostileServer;
  struct Case {
    HostileServer::Kind kind;
    HostileServer::When when;
    std::optional<devlink::PortResult> why;  // none: the state never came
  } const cases[] = {
      {HostileServer::Kind::kWrongBaudRate, HostileServer::When::kAtConnect,
       devlink::PortResult::NotConfirmed(devlink::kSettingBaudRate)},
      {HostileServer::Kind::kDataFlood, HostileServer::When::kAtConnect,
       devlink::PortError::kFlooded},
      {HostileServer::Kind::kSilent, HostileServer::When::kOnline, std::nullopt},
  };
  std::vector<std::unique_ptr<HostileServer>> servers;
  std::vector<InventoryRoom> rooms;
  for (const Case& c : cases) {
    servers.push_back(std::make_unique<HostileServer>(c.kind, true, c.when));
    // The size is read before the room is added, so names count from room-0 and index i matches
    // cases[i] and rows[i].
    rooms.push_back({"room-" + std::to_string(rooms.size()),
                     servers.back()->Address(),
                     "golden/factory.slv",
                     {}});
  }
  const FleetRun r = Fleet({"status", WriteInventory(rooms).string(), "--json"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const json rows = Json(r);
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& address = rooms[i].port;
    // With a port fault the text is the one for a failed opening; without one, the port opened but
    // the full state did not arrive.
    const std::string told =
        cases[i].why ? params::Render(devlink::DescribeOpenFailure(address, *cases[i].why, false))
                     : address + ": 设备没有报告完整的状态";
    EXPECT_EQ(rows[i]["online"], false) << i;
    EXPECT_EQ(rows[i]["error"], told) << i;
  }
}

TEST_F(Venue, AnInventoryWithAMistakeIsRefusedWithItsLine) {
  const std::string port = TheRack().server->Address(0);
  const std::string room = "  - name: A\n    port: " + port + "\n";
  // A valid file holding a value no control takes: the push could never send it.
  devlink::FullStateBlock loud = devicesim::DeviceState::FactoryBlock();
  // Field 1, 0 is music.volume, and 200 is the value the last case expects to see in the message.
  devlink::WriteBlockField(loud.data(), *devlink::FindBlockField(1, 0), 200);
  // Sealed after the edit, so the file still reads as valid and its value is the one thing left to
  // refuse.
  devlink::SealFullStateBlock(loud.data());
  ASSERT_TRUE(devlink::WriteTuningFile(dir_ / "golden/loud.slv", loud).Ok());
  struct Case {
    const char* what;
    std::string text;
    std::string message;  // after "FILE:"
  } const cases[] = {
      {"unknown key in a room",
       "rooms:\n" + room + "    tuning: golden/factory.slv\n    volume: 3\n",
       "5: 未知的键 volume（可用的键: name, port, tuning, tags）"},
      {"unknown key at the top", "venue: KTV\nrooms:\n" + room + "    tuning: golden/factory.slv\n",
       "1: 未知的键 venue（可用的键: rooms）"},
      {"missing tuning file", "rooms:\n" + room + "    tuning: golden/missing.slv\n",
       "4: golden/missing.slv: 无法打开文件（No such file or directory）"},
      {"no tuning", "rooms:\n" + room, "2: 房间缺少 tuning"},
      {"duplicate room name",
       "rooms:\n" + room + "    tuning: golden/factory.slv\n" + room +
           "    tuning: golden/factory.slv\n",
       "5: 房间名 A 重复（第 2 行已有）"},
      {"unusable port", "rooms:\n  - name: A\n    port: lpt1\n    tuning: golden/factory.slv\n",
       "3: lpt1 不是可用的端口（COMn、设备文件、socket://主机:端口 或 rfc2217://主机:端口）"},
      {"no rooms", "rooms: []\n", "1: rooms 应为房间的列表"},
      {"value out of range", "rooms:\n" + room + "    tuning: golden/loud.slv\n",
       "4: golden/loud.slv: 文件中的数值超出范围: music.volume (200)"},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the file is written out before
    // the program starts.
    std::ofstream(dir_ / "bad.yaml") << c.text;
    const FleetRun r = Fleet({"status", (dir_ / "bad.yaml").string()});
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_EQ(r.err, "veltrano-fleet: " + (dir_ / "bad.yaml").string() + ":" + c.message + "\n")
        << c.what;
    // A refused inventory must print nothing on standard output, where a script might take it for
    // a result.
    EXPECT_EQ(r.out, "") << c.what;
  }
  // A tag no room has is no healthy venue.
  std::ofstream(dir_ / "bad.yaml") << "rooms:\n" + room + "    tuning: golden/factory.slv\n";
  const FleetRun untagged = Fleet({"status", (dir_ / "bad.yaml").string(), "--tag", "floor-9"});
  EXPECT_EQ(untagged.exitCode, 2);
  // No line number here: the mistake is in the command's tag, not in the file.
  EXPECT_EQ(untagged.err,
            "veltrano-fleet: " + (dir_ / "bad.yaml").string() + ": 没有带标签 floor-9 的房间\n");
  // A YAML syntax error says where, in yaml-cpp's words.
  std::ofstream(dir_ / "bad.yaml") << "rooms:\n  - name: [A\n";
  const FleetRun r = Fleet({"status", (dir_ / "bad.yaml").string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(
      r.err.rfind("veltrano-fleet: " + (dir_ / "bad.yaml").string() + ":3: YAML 格式错误: ", 0), 0u)
      << r.err;
}

// The man page names every command and option that --help lists, and the English messages say
// the same mistake at the same line.
TEST(FleetProgram, ManPageCoversWhatHelpListsAndEnglishRefusesAlike) {
  const testsupport::TempFolder folder("veltrano-fleet-help");
  const fs::path& dir = folder.path();
  std::string man = fleettest::ReadAll(VELTRANO_FLEET_MAN_PAGE);
  // Man sources write a hyphen as \-, so \-\-json becomes --json and can be found as --help prints
  // it.
  man.erase(std::remove(man.begin(), man.end(), '\\'), man.end());
  // An option must follow a space, a comma or the start, so a hyphen inside a word is not taken
  // for one.
  const std::regex option(R"((?:^|[ ,])(--?[a-z][a-z-]*))");
  for (const char* sub : {"status", "pull", "push", "diff", "history"}) {
    EXPECT_NE(man.find(std::string(".B veltrano-fleet ") + sub), std::string::npos) << sub;
    const FleetRun help = RunFleet({sub, "--help"}, dir);
    EXPECT_EQ(help.exitCode, 0) << sub;
    // The iterator refers to help.out without copying it, so help has to live as long as the loop.
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
         it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1];
      if (name == "-h" || name == "--help") continue;
      EXPECT_NE(man.find(name), std::string::npos) << sub << " " << name;
    }
  }
  std::ofstream(dir / "inv.yaml") << "rooms:\n  - name: A\n    port: COM1\n";
  const FleetRun english = RunFleet({"--lang", "en", "status", (dir / "inv.yaml").string()}, dir);
  EXPECT_EQ(english.exitCode, 2);
  EXPECT_EQ(english.err,
            "veltrano-fleet: " + (dir / "inv.yaml").string() + ":2: The room has no tuning\n");
}

}  // namespace
