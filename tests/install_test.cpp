// The program as users get it: installed into a prefix with cmake --install,
// and as a Debian package unpacked with dpkg-deb. Every file in its place,
// the desktop validators content, and the program run from there finds its
// question box and opens its window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/demo.h"
#include "support/icon_sizes.h"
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

TEST_F(InstalledTest, DebianPackageUnpacked)
{
    std::string out;
    ASSERT_EQ(run({"/usr/bin/cpack", "--config", buildDir() + "/CPackConfig.cmake", "-B",
                   dir_ + "/package"},
                  &out),
              0)
        << out;
    const std::string deb = dir_ + "/package/taravelle_1.0_amd64.deb";
    ASSERT_TRUE(isFile(deb, false)) << out;

    ASSERT_EQ(run({"/usr/bin/dpkg-deb", "-f", deb, "Depends"}, &out), 0) << out;
    for (const char* lib : {"libglut3.12", "libgtk-3-0", "libxxf86vm1", "libc6"})
        EXPECT_NE(out.find(lib), std::string::npos) << lib << " missing from Depends: " << out;
    ASSERT_EQ(run({"/usr/bin/dpkg-deb", "-f", deb, "Section", "Priority"}, &out), 0);
    EXPECT_EQ(out, "Section: graphics\nPriority: optional\n");

    // lintian: no errors and no warnings.
    run({"/usr/bin/lintian", "--no-cfg", deb}, &out);
    EXPECT_EQ(out.find("\nE: "), std::string::npos) << out;
    EXPECT_EQ(out.find("\nW: "), std::string::npos) << out;
    EXPECT_NE(out.rfind("E: ", 0), 0u) << out;
    EXPECT_NE(out.rfind("W: ", 0), 0u) << out;

    ASSERT_EQ(run({"/usr/bin/dpkg-deb", "-x", deb, dir_ + "/root"}, &out), 0) << out;
    EXPECT_TRUE(isFile(dir_ + "/root/usr/share/doc/taravelle/copyright", false));
    EXPECT_TRUE(isFile(dir_ + "/root/usr/share/doc/taravelle/changelog.gz", false));
    ASSERT_EQ(run({"/usr/bin/file", "-b", dir_ + "/root/usr/bin/taravelle"}, &out), 0);
    EXPECT_NE(out.find(", stripped"), std::string::npos) << out;
    expectWorkingTree(dir_ + "/root/usr", "taravelle.6.gz");
}
} // namespace
