#include "demo.h"

#include <stdexcept>

using namespace std::chrono_literals;

Demo::Demo(const std::string& display, const std::vector<std::string>& args,
           const std::vector<std::string>& env)
    : x_(display)
{
    std::vector<std::string> argv = {buildDir() + "/taravelle"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = {"DISPLAY=" + display};
    environment.insert(environment.end(), env.begin(), env.end());
    process_ = std::make_unique<Process>(argv, environment);
}

Window Demo::waitForQuestion()
{
    return x_.waitForWindow(questionTitle, 20s);
}

void Demo::answer(const std::string& keys)
{
    const Window box = waitForQuestion();
    if (box == 0)
        throw std::runtime_error("the question box did not appear; stderr: " + process_->err());
    if (keys == "close")
        x_.closeRequest(box);
    else
        type(box, keys);
}

Window Demo::waitForWindow()
{
    return x_.waitForWindow(windowTitle, 20s);
}

void Demo::type(Window w, const std::string& keys)
{
    x_.focus(w);
    x_.key(keys);
}

std::string Demo::waitForOutput(size_t length)
{
    std::string out;
    waitUntil(20s, [&] {
        out = process_->out();
        return out.size() >= length || !process_->running();
    });
    return process_->out();
}
