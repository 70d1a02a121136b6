// The program as users get it: installed into a prefix with cmake --install,
// and as a Debian package unpacked with dpkg-deb. Every file in its place,
// the desktop validators content, and the program run from there finds its
// question box and opens its window.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/demo.h"
#include "support/window_properties.h"
#include "support/xvfb_test.h"

using namespace std::chrono_literals;

namespace {
const char appId[] = "org.example.dorvane_quillemet.taravelle";

// Runs a command to its end; its status, and its output and errors in `output`.
int run(const std::vector<std::string>& argv, std::string* output = nullptr)
{
    Process p(argv);
    const ProcessResult r = p.wait(300s);
    if (output != nullptr)
        *output = p.out() + p.err();
    return r.exited ? r.exitCode : -1;
}

bool isFile(const std::string& path, bool executable)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (!executable || (st.st_mode & S_IXUSR));
}

class InstalledTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir_ = makeTempDir();
        startXvfbForTest(&server_);
    }
    void TearDown() override
    {
        removeTree(dir_);
    }

    // The installed tree under `root`: files, validators, and a real run.
    void expectWorkingTree(const std::string& root, const std::string& manPage)
    {
        const std::string share = root + "/share";
        EXPECT_TRUE(isFile(root + "/bin/taravelle", true));
        EXPECT_TRUE(isFile(root + "/libexec/taravelle/taravelle-question", true));
        EXPECT_FALSE(isFile(root + "/bin/taravelle-question", false)) << "the helper is off PATH";
        EXPECT_TRUE(isFile(root + "/libexec/taravelle/taravelle-guard", true));
        EXPECT_FALSE(isFile(root + "/bin/taravelle-guard", false)) << "the guard is off PATH";
        const std::string desktop = share + "/applications/" + appId + ".desktop";
        const std::string metainfo = share + "/metainfo/" + appId + ".metainfo.xml";
        const std::string icon = share + "/icons/hicolor/scalable/apps/" + appId + ".svg";
        for (const std::string& f : {desktop, metainfo, icon, share + "/man/man6/" + manPage})
            EXPECT_TRUE(isFile(f, false)) << f;
        // Task lists take the icon at these sizes from the theme.
        for (int size : iconSizes) {
            const std::string px = std::to_string(size) + "x" + std::to_string(size);
            EXPECT_TRUE(isFile(share + "/icons/hicolor/" + px + "/apps/" + appId + ".png", false))
                << px;
        }

        std::string out;
        EXPECT_EQ(run({"/usr/bin/desktop-file-validate", desktop}, &out), 0) << out;
        EXPECT_EQ(out, "") << "no hints either";
        EXPECT_EQ(
            run({"/usr/bin/appstreamcli", "validate", "--no-net", "--pedantic", metainfo}, &out), 0)
            << out;
        EXPECT_EQ(out.find("pedantic"), std::string::npos) << out;
        EXPECT_EQ(run({"/bin/sh", "-c",
                       "LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "
                       "-Tutf8 -Z '" +
                           share + "/man/man6/" + manPage + "' 2>&1 >/dev/null"},
                      &out),
                  0);
        EXPECT_EQ(out, "") << "man page warnings";

        // Run from there, on its own: the helper is found from the layout.
        Demo demo(server_->display(), {}, {}, {}, root + "/bin/taravelle");
        demo.answer("alt+n");
        const Window w = demo.waitForWindow();
        ASSERT_NE(w, 0u) << demo.process().err();
        demo.expectOrdinaryWindow(w);
        demo.expectQuitOnEscape(w);
    }

    std::string dir_;
    std::unique_ptr<XServer> server_;
};

TEST_F(InstalledTest, CmakeInstallIntoAPrefix)
{
    std::string out;
    ASSERT_EQ(run({"/usr/bin/cmake", "--install", buildDir(), "--prefix", dir_ + "/prefix"}, &out),
              0)
        << out;
    expectWorkingTree(dir_ + "/prefix", "taravelle.6");
}

// Built with Debian's usual hardening: stack protector, read-only
// relocations bound at start (the packaged programs are stripped: the
// compiler's flags are read from the installed tree's debug data).
TEST_F(InstalledTest, InstalledProgramsAreHardened)
{
    if (!TARAVELLE_HARDENED)
        GTEST_SKIP() << "the sanitizers' build is not hardened";
    std::string out;
    ASSERT_EQ(run({"/usr/bin/cmake", "--install", buildDir(), "--prefix", dir_ + "/prefix"}, &out),
              0)
        << out;
    for (const char* program : {"bin/taravelle", "libexec/taravelle/taravelle-question",
                                "libexec/taravelle/taravelle-guard"}) {
        const std::string elf = dir_ + "/prefix/" + program;
        ASSERT_EQ(run({"/bin/sh", "-c",
                       "readelf -W -d -l '" + elf + "' && readelf --debug-dump=info '" + elf +
                           "' | grep DW_AT_producer"},
                      &out),
                  0)
            << out;
        EXPECT_NE(out.find("GNU_RELRO"), std::string::npos) << program;
        EXPECT_NE(out.find("BIND_NOW"), std::string::npos) << program;
        EXPECT_NE(out.find(" -fstack-protector-strong"), std::string::npos) << program;
        EXPECT_EQ(out.find(" -fno-stack-protector"), std::string::npos) << program;
    }
}

// Built from debian/ by dpkg-buildpackage (scripts/build-deb, what `make
// package` runs), then unpacked.
TEST_F(InstalledTest, DebianPackageUnpacked)
{
    std::string out;
    ASSERT_EQ(run({TARAVELLE_SOURCE_DIR "/scripts/build-deb", dir_ + "/package"}, &out), 0) << out;
    const std::string deb = dir_ + "/package/taravelle_" TARAVELLE_VERSION "_amd64.deb";
    const std::string changes = dir_ + "/package/taravelle_" TARAVELLE_VERSION "_amd64.changes";
    ASSERT_TRUE(isFile(deb, false)) << out;
    ASSERT_TRUE(isFile(changes, false)) << out;
    for (const char* source : {".dsc", ".tar.xz"})
        EXPECT_TRUE(isFile(dir_ + "/package/taravelle_" TARAVELLE_VERSION + source, false))
            << source;
    EXPECT_FALSE(isFile(dir_ + "/package/taravelle-" TARAVELLE_VERSION "/debian/rules", false))
        << "the build's copy of the tree is removed";

    ASSERT_EQ(run({"/usr/bin/dpkg-deb", "-f", deb, "Depends"}, &out), 0) << out;
    for (const char* lib : {"libglut3.12", "libgtk-3-0", "libxxf86vm1", "libc6"})
        EXPECT_NE(out.find(lib), std::string::npos) << lib << " missing from Depends: " << out;
    ASSERT_EQ(run({"/usr/bin/dpkg-deb", "-f", deb, "Version", "Section", "Priority"}, &out), 0);
    EXPECT_EQ(out, "Version: " TARAVELLE_VERSION "\nSection: graphics\nPriority: optional\n");

    // lintian on the upload, source and binaries: no errors and no
    // warnings. Its scratch files go with the test's folder.
    run({"/usr/bin/env", "TMPDIR=" + dir_, "/usr/bin/lintian", "--no-cfg", changes}, &out);
    EXPECT_EQ(out.find("\nE: "), std::string::npos) << out;
    EXPECT_EQ(out.find("\nW: "), std::string::npos) << out;
    EXPECT_NE(out.rfind("E: ", 0), 0u) << out;
    EXPECT_NE(out.rfind("W: ", 0), 0u) << out;

    ASSERT_EQ(run({"/usr/bin/dpkg-deb", "-x", deb, dir_ + "/root"}, &out), 0) << out;
    // The machine-readable copyright file, the program under zlib.
    const std::string copyright = readFile(dir_ + "/root/usr/share/doc/taravelle/copyright");
    EXPECT_EQ(copyright, readFile(TARAVELLE_SOURCE_DIR "/debian/copyright"));
    EXPECT_NE(copyright.find("\n\nFiles: *\nCopyright: 2026 Dorvane Quillemet\nLicense: Zlib\n"),
              std::string::npos)
        << copyright;
    EXPECT_TRUE(isFile(dir_ + "/root/usr/share/doc/taravelle/changelog.gz", false));
    ASSERT_EQ(run({"/usr/bin/file", "-b", dir_ + "/root/usr/bin/taravelle"}, &out), 0);
    EXPECT_NE(out.find(", stripped"), std::string::npos) << out;
    expectWorkingTree(dir_ + "/root/usr", "taravelle.6.gz");
}
// The same tree gives the same package bytes whatever the folder it is
// built in, the umask, the time zone, the locale and the user.
TEST_F(InstalledTest, DebianPackageIsReproducible)
{
    if (geteuid() != 0) {
        if (underCi())
            FAIL() << "CI must run this as root, to build as another user";
        GTEST_SKIP() << "needs root, to build as another user";
    }
    // Where the other user can write.
    const TempDir other("/tmp");
    chmod(other.path().c_str(), 0777);
    // The other user may not enter the checkout (under /root, say): it
    // builds from the first build's source package, unpacked, at the time
    // the first one took from the commit.
    std::string epoch;
    ASSERT_EQ(run({"/usr/bin/git", "-c", "safe.directory=*", "-C", TARAVELLE_SOURCE_DIR, "log",
                   "-1", "--format=%ct"},
                  &epoch),
              0)
        << epoch;
    epoch = epoch.substr(0, epoch.find('\n'));
    const std::string unpacked = other.path() + "/taravelle-" TARAVELLE_VERSION;
    struct Build {
        std::string source, out, umask, tz, lang;
        bool asNobody;
    };
    const Build builds[] = {
        {TARAVELLE_SOURCE_DIR, dir_ + "/a", "022", "UTC", "C.UTF-8", false},
        {TARAVELLE_SOURCE_DIR, dir_ + "/b/a/longer/path", "002", "Pacific/Chatham", "C", false},
        {unpacked, other.path() + "/out", "077", "Asia/Kolkata", "C.UTF-8", true}};
    for (const Build& b : builds) {
        std::vector<std::string> argv;
        if (b.asNobody) {
            std::string out;
            ASSERT_EQ(
                run({"/usr/bin/tar", "-xJf",
                     builds[0].out + "/taravelle_" TARAVELLE_VERSION ".tar.xz", "-C", other.path()},
                    &out),
                0)
                << out;
            argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                    "--clear-groups",   "/usr/bin/env",  "SOURCE_DATE_EPOCH=" + epoch};
        }
        for (const std::string& arg : std::vector<std::string>{
                 "/usr/bin/env", "HOME=" + other.path(), "TMPDIR=" + other.path(), "TZ=" + b.tz,
                 "LANG=" + b.lang, "LC_ALL=" + b.lang, "/bin/sh", "-c",
                 "umask " + b.umask + " && exec '" + b.source + "/scripts/build-deb' '" + b.out +
                     "'"})
            argv.push_back(arg);
        std::string out;
        ASSERT_EQ(run(argv, &out), 0) << out;
    }
    for (const char* file :
         {"taravelle_" TARAVELLE_VERSION "_amd64.deb",
          "taravelle-dbgsym_" TARAVELLE_VERSION "_amd64.deb",
          "taravelle_" TARAVELLE_VERSION ".tar.xz", "taravelle_" TARAVELLE_VERSION ".dsc"}) {
        const std::string first = readFile(builds[0].out + "/" + file);
        ASSERT_FALSE(first.empty()) << file;
        for (const Build& b : {builds[1], builds[2]})
            EXPECT_TRUE(first == readFile(b.out + "/" + file)) << file << " differs in " << b.out;
    }
}

// scripts/install-deps as a plain user whose sudo asks for a password: at a
// terminal sudo is run and may ask; without one the command to run is
// printed instead. Packages all look missing (a stand-in dpkg-query), and
// a stand-in sudo logs what it is asked to run.
TEST(InstallDepsTest, PlainUserGetsSudoAtATerminalAndTheCommandWithout)
{
    if (geteuid() != 0) {
        if (underCi())
            FAIL() << "CI must run this as root, to be another user";
        GTEST_SKIP() << "needs root, to run as another user";
    }
    // Where the other user reaches it: the build folder may be in a home
    // it cannot enter.
    const TempDir dir("/tmp");
    chmod(dir.path().c_str(), 0777);
    const std::string bin = dir.path() + "/bin", log = dir.path() + "/sudo.log";
    mkdir(bin.c_str(), 0755);
    writeFile(bin + "/dpkg-query", "#!/bin/sh\nexit 1\n");
    writeFile(bin + "/sudo", "#!/bin/sh\n[ \"$1\" = -n ] && exit 1 # a password is needed\n"
                             "echo \"$*\" >> " +
                                 log + "\n");
    // A copy the other user can read, wherever the checkout is.
    const std::string script = dir.path() + "/install-deps";
    writeFile(script, readFile(TARAVELLE_SOURCE_DIR "/scripts/install-deps"));
    for (const std::string& f : {bin + "/dpkg-query", bin + "/sudo", script})
        chmod(f.c_str(), 0755);
    const std::vector<std::string> asNobody = {"/usr/bin/setpriv",
                                               "--reuid=65534",
                                               "--regid=65534",
                                               "--clear-groups",
                                               "/bin/bash",
                                               script,
                                               "run"};
    const std::vector<std::string> env = {"PATH=" + bin + ":/usr/bin:/bin"};

    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    {
        ProcessOptions terminal;
        terminal.input = ttyname(slave);
        Process atTerminal(asNobody, env, terminal);
        const ProcessResult r = atTerminal.wait(60s);
        ASSERT_TRUE(r.exited) << atTerminal.err();
        EXPECT_EQ(r.exitCode, 0) << atTerminal.err();
    }
    close(slave);
    close(master);
    const std::string asked = readFile(log);
    EXPECT_EQ(asked.substr(0, asked.find('\n') + 1),
              "apt-get -o DPkg::Lock::Timeout=900 update -q\n");
    EXPECT_NE(asked.find("\napt-get -o DPkg::Lock::Timeout=900 install -y -q "
                         "--no-install-recommends g++ "),
              std::string::npos)
        << asked;

    unlink(log.c_str());
    Process withoutTerminal(asNobody, env);
    const ProcessResult r = withoutTerminal.wait(60s);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(
        withoutTerminal.err().find("install-deps: cannot install packages as this user; run:\n"
                                   "  sudo apt-get update && sudo apt-get install -y g++ "),
        std::string::npos)
        << withoutTerminal.err();
    EXPECT_EQ(readFile(log), "") << "sudo is not run without a terminal";
}
} // namespace
