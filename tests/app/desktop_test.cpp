// The real program on an X server with a window manager: where its frame and caption land.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

// Runs the built program on a private Xvfb server under openbox and checks, over an X connection
// of the test's own, where the frame, client area and caption end up. Each stage must be ready
// before the next one starts: the server reports its display number through a pipe, the window
// manager proves itself by framing a probe window, and only then is the program started. Readiness
// is polled, since the processes share no other signal with the test. The test's locals are
// destroyed in reverse order, so the program stops first, then openbox, the X connection and the
// server, and the folder with their logs goes last.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Compared whole, both to find the program's window by WM_NAME and to check its caption at the
// end.
constexpr char kTitle[] = "Veltrano V1.2";

// Returns the full path of the first match in PATH order, or an empty string when there is none.
// Child needs the full path because execve does no PATH search.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir) / name;
    // An empty PATH entry would leave the bare name, which means the current directory, so it is
    // skipped.
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls until cond holds; false after the limit. A real X server answers in its own time.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit = 30s) {
  const auto end = Clock::now() + limit;
  while (!cond()) {
    // The deadline is looked at only after a failed try, so cond runs at least once even with a
    // limit of zero.
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A child process that never outlives the test: stopped when this goes, and killed by the
// kernel should the test process die first. Its output goes to a log file.
class Child {
 public:
  // args[0] must be a path that execve can run. keepFd names one descriptor the child keeps open
  // across exec, or -1 for none.
  Child(std::vector<std::string> args, const std::vector<std::string>& env, const fs::path& log,
        int keepFd = -1)
      : log_(log) {
    // The pointers lead into args and envCopy, which must stay unchanged until execve. Everything
    // is built before fork, so the child has nothing to allocate.
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    std::vector<char*> envp;
    for (std::string& e : envCopy)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Taken before fork, so that the child can tell whether its parent is still the same process.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The death signal covers only a parent that dies after prctl. If it died before that,
      // getppid already gives another process, and the child leaves at once.
      if (getppid() != parent) _exit(127);
      if (out >= 0) {
        // The duplicates do not inherit O_CLOEXEC, so they survive execve while the original
        // descriptor closes.
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
      }
      // Clears close-on-exec in the child's copy only. The parent's descriptor keeps the flag, so
      // children started later do not inherit it.
      if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
      execve(argv[0], argv.data(), envp.data());
      // Reached only when execve fails. _exit keeps the forked copy from running the test's exit
      // handlers or flushing its buffers a second time.
      _exit(127);
    }
    if (out >= 0) close(out);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  ~Child() {
    // Once reaped, the pid may belong to another process and must not be signalled.
    if (pid_ <= 0 || exited_) return;
    kill(pid_, SIGTERM);
    if (!WaitFor([this] { return Exited(); }, 5s)) {
      // SIGKILL cannot be ignored, so the blocking waitpid that follows ends and leaves no zombie.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Tells only that fork worked; a failed execve shows up later through Exited().
  bool Started() const { return pid_ > 0; }
  bool Exited() {
    // waitpid reports an ended child just once, so the result is kept in exited_ for later calls.
    if (!exited_ && pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
    return exited_;
  }
  std::string Log() const { return ReadFile(log_); }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  fs::path log_;
};

// xcb hands out replies in malloc'd memory that the caller must free.
struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The few questions the test asks the X server.
class XClient {
 public:
  explicit XClient(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    // xcb_connect returns an object even on failure, so the error has to be asked for. root_ then
    // stays 0, which is what Ok() tests.
    if (xcb_connection_has_error(c_.get())) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_.get())).data->root;
  }
  bool Ok() const { return root_ != 0; }
  xcb_window_t Root() const { return root_; }

  xcb_atom_t Atom(const char* name) {
    // The 0 means "create it if missing", so atoms can be fetched before the window manager has
    // used them.
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c_.get(), xcb_intern_atom(c_.get(), 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return r ? r->atom : 0;
  }

  // The property's bytes; nullopt when the window lacks it.
  std::optional<std::string> Property(xcb_window_t w, xcb_atom_t atom) {
    // The length counts 32-bit units, so at most 16384 bytes come back. A window that vanished
    // gives no reply and is treated like one without the property.
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c_.get(), xcb_get_property(c_.get(), 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (!r || r->type == XCB_NONE) return std::nullopt;
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(r.get()));
    return std::string(bytes, static_cast<size_t>(xcb_get_property_value_length(r.get())));
  }

  // Reads a property of 32-bit values: 16 bytes give 4 values, and a missing property gives an
  // empty list.
  std::vector<uint32_t> Cardinals(xcb_window_t w, xcb_atom_t atom) {
    std::vector<uint32_t> values;
    if (const auto bytes = Property(w, atom)) {
      values.resize(bytes->size() / 4);
      std::memcpy(values.data(), bytes->data(), values.size() * 4);
    }
    return values;
  }

  std::vector<xcb_window_t> Children(xcb_window_t w, xcb_window_t* parent = nullptr) {
    Reply<xcb_query_tree_reply_t> r(
        xcb_query_tree_reply(c_.get(), xcb_query_tree(c_.get(), w), nullptr));
    if (!r) return {};
    // Written only when a reply came, so the caller must set a starting value, as Parent() does
    // with 0.
    if (parent) *parent = r->parent;
    const xcb_window_t* first = xcb_query_tree_children(r.get());
    return {first, first + xcb_query_tree_children_length(r.get())};
  }

  xcb_window_t CreateWindow() {
    const xcb_window_t w = xcb_generate_id(c_.get());
    xcb_create_window(c_.get(), XCB_COPY_FROM_PARENT, w, root_, 0, 0, 40, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // xcb buffers requests, and nothing here waits for a reply that would send them, so they are
    // flushed by hand.
    xcb_flush(c_.get());
    return w;
  }
  void Map(xcb_window_t w) {
    xcb_map_window(c_.get(), w);
    xcb_flush(c_.get());
  }
  void Destroy(xcb_window_t w) {
    xcb_destroy_window(c_.get(), w);
    xcb_flush(c_.get());
  }

  xcb_window_t Parent(xcb_window_t w) {
    xcb_window_t parent = 0;
    Children(w, &parent);
    return parent;
  }

  // The window's rectangle in root coordinates.
  Rect OnScreen(xcb_window_t w) {
    Rect rect;
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c_.get(), xcb_get_geometry(c_.get(), w), nullptr));
    // Geometry gives a position relative to the parent, which is the frame for a managed window.
    // Translating the window's own 0,0 to the root gives its place on the screen. If either reply
    // fails, the rectangle stays all zero.
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
        c_.get(), xcb_translate_coordinates(c_.get(), w, root_, 0, 0), nullptr));
    if (g && t) rect = {t->dst_x, t->dst_y, g->width, g->height};
    return rect;
  }

  // The first window below `from`, at most `depth` levels down, whose WM_NAME is `name`.
  xcb_window_t FindNamed(xcb_window_t from, const std::string& name, int depth) {
    // Goes depth first: a child's whole subtree is searched before its next sibling. A depth of 1
    // looks at direct children only.
    for (xcb_window_t w : Children(from)) {
      if (Property(w, XCB_ATOM_WM_NAME) == name) return w;
      if (depth > 1) {
        if (const xcb_window_t found = FindNamed(w, name, depth - 1)) return found;
      }
    }
    return 0;
  }

 private:
  std::unique_ptr<xcb_connection_t, Disconnect> c_;
  xcb_window_t root_ = 0;
};

// The environment of the test's children: none of the caller's display, platform or settings.
std::vector<std::string> ChildEnvironment(const fs::path& home, const std::string& display = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    static const char* const kDropped[] = {"DISPLAY",
                                           "WAYLAND_DISPLAY",
                                           "QT_QPA_PLATFORM",
                                           "XAUTHORITY",
                                           "HOME",
                                           "XDG_CONFIG_HOME",
                                           "XDG_CACHE_HOME",
                                           "XDG_RUNTIME_DIR",
                                           "XDG_SESSION_TYPE",
                                           "VELTRANO_PORT_DIR"};
    if (std::find(std::begin(kDropped), std::end(kDropped), key) == std::end(kDropped)) {
      env.push_back(entry);
    }
  }
  const std::string h = home.string();
  // Xvfb is started without a display, being the server itself; the later children get the one it
  // chose.
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("HOME=" + h);
  env.push_back("XDG_CONFIG_HOME=" + h + "/config");
  env.push_back("XDG_CACHE_HOME=" + h + "/cache");
  env.push_back("XDG_RUNTIME_DIR=" + h + "/runtime");
  // An empty port folder: the program's scan finds nothing and touches no real serial port.
  env.push_back("VELTRANO_PORT_DIR=" + h + "/ports");
  return env;
}

TEST(Desktop, FrameSitsAtTheTopLeftWithItsCaptionOnScreen) {
  const std::string xvfb = FindProgram("Xvfb");
  const std::string openbox = FindProgram("openbox");
  if (xvfb.empty() || openbox.empty()) {
    FAIL() << "Xvfb and openbox are needed for this test (./run installs them)";
  }
  const testsupport::TempFolder folder("veltrano-desktop");
  ASSERT_TRUE(folder.ok());
  const fs::path& dir = folder.path();
  for (const char* sub : {"config", "cache", "runtime", "ports"})
    fs::create_directories(dir / sub);
  // The XDG rules want the runtime folder accessible to its owner alone.
  fs::permissions(dir / "runtime", fs::perms::owner_all);

  // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
  int ready[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  Child server({xvfb, "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp"},
               ChildEnvironment(dir), dir / "xvfb.log", ready[1]);
  // With the parent's write end closed, read returns 0 as soon as Xvfb dies, instead of the loop
  // waiting out its limit.
  close(ready[1]);
  ASSERT_TRUE(server.Started());
  std::string number;
  const auto serverLimit = Clock::now() + 30s;
  // The number may arrive in pieces, so only the newline marks it complete. The short poll lets
  // the time limit be checked in between.
  while (number.find('\n') == std::string::npos && Clock::now() < serverLimit) {
    pollfd p{ready[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t n = read(ready[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(ready[0]);
  ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start:\n" << server.Log();
  std::string display = ":";
  // For example, "99" and a newline become ":99".
  display.append(number, 0, number.find('\n'));
  const std::vector<std::string> env = ChildEnvironment(dir, display);

  XClient x(display);
  ASSERT_TRUE(x.Ok()) << "cannot connect to " << display;
  const xcb_atom_t frameExtents = x.Atom("_NET_FRAME_EXTENTS");
  const xcb_atom_t netName = x.Atom("_NET_WM_NAME");
  const xcb_atom_t visibleName = x.Atom("_NET_WM_VISIBLE_NAME");
  const xcb_atom_t wmState = x.Atom("WM_STATE");

  Child wm({openbox, "--sm-disable"}, env, dir / "openbox.log");
  // The window manager is at work once it frames a window of the test's own. A map requested
  // while it is still starting can go unseen, so the probe asks again now and then.
  const xcb_window_t probe = x.CreateWindow();
  int polls = 0;
  const bool framing = WaitFor([&] {
    // An early exit ends the wait at once; the assertion below tells it apart from success.
    if (wm.Exited()) return true;
    // With a 20 ms sleep between polls, the map request is repeated about every half second,
    // starting with the first poll.
    if (polls++ % 25 == 0) x.Map(probe);
    // A window manager frames a window by giving it a new parent in place of the root.
    return x.Parent(probe) != x.Root();
  });
  ASSERT_TRUE(framing && !wm.Exited()) << "openbox does not frame windows:\n" << wm.Log();
  x.Destroy(probe);

  Child program({VELTRANO_PROGRAM}, env, dir / "veltrano.log");
  // Managed: framed by the window manager, its frame extents published, shown as normal.
  xcb_window_t client = 0;
  const bool managed = WaitFor([&] {
    if (program.Exited()) return true;
    // Searched afresh on each poll, because the window may not exist yet. A framed client lies
    // below its frame, so looking at the root's direct children would not be enough.
    client = x.FindNamed(x.Root(), kTitle, 3);
    if (client == 0 || x.Parent(client) == x.Root()) return false;
    const std::vector<uint32_t> state = x.Cardinals(client, wmState);
    // A first WM_STATE value of 1 is NormalState, as opposed to withdrawn or iconic.
    return x.Cardinals(client, frameExtents).size() == 4 && !state.empty() && state[0] == 1;
  });
  ASSERT_TRUE(managed && !program.Exited())
      << "the window was not managed (window " << client << ", parent " << x.Parent(client)
      << ", root " << x.Root() << ", extents " << x.Cardinals(client, frameExtents).size()
      << ", state " << x.Cardinals(client, wmState).size() << ")\nprogram:\n"
      << program.Log() << "\nopenbox:\n"
      << wm.Log();

  // Climbs to the ancestor directly below the root, which is the outermost frame. The test for 0
  // ends the loop if a window disappears on the way.
  xcb_window_t frame = client;
  while (x.Parent(frame) != x.Root() && x.Parent(frame) != 0)
    frame = x.Parent(frame);
  const Rect outer = x.OnScreen(frame);
  const Rect inner = x.OnScreen(client);
  const std::vector<uint32_t> extents = x.Cardinals(client, frameExtents);  // left right top bottom
  // Has to be fatal, since the checks below index all four values.
  ASSERT_EQ(extents.size(), 4u);

  EXPECT_EQ(outer.x, 0);
  EXPECT_EQ(outer.y, 0);
  EXPECT_GT(static_cast<int>(extents[2]), 0) << "no caption";
  EXPECT_GT(inner.y, 0) << "the client area is not below the caption";
  // With extents 1, 1, 20, 5 and an 800x600 client, the client would sit at 1,20 inside an 802x625
  // frame.
  EXPECT_EQ(inner.x, outer.x + static_cast<int>(extents[0]));
  EXPECT_EQ(inner.y, outer.y + static_cast<int>(extents[2]));
  EXPECT_EQ(outer.width, inner.width + static_cast<int>(extents[0] + extents[1]));
  EXPECT_EQ(outer.height, inner.height + static_cast<int>(extents[2] + extents[3]));
  // The caption's text: the title the program set, as the window manager shows it.
  EXPECT_EQ(x.Property(client, netName), kTitle);
  // This property is written by the window manager, not the program, so it shows that the title
  // got through unchanged.
  EXPECT_EQ(x.Property(client, visibleName), kTitle);
}

}  // namespace
