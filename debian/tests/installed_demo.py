#!/usr/bin/python3
"""The installed taravelle on $DISPLAY: the question box answered No
through XTEST (xdotool), the window opens and shows the cube, the console
names the driver and the keys, and Escape ends it with status 1."""
import subprocess
import sys
import time

from Xlib import X, display

QUESTION = "Start FullScreen?"
WINDOW = "Taravelle (Quillemet Dorvane)"
FACES = {(0, 255, 255), (0, 255, 0), (255, 0, 0), (0, 0, 255), (255, 0, 255), (255, 255, 0)}
LEGEND = ("\nTouches :\n\tESC - Quitter\n\t1 - Activation/Arret de l'antialiasing\n"
          "\t2 - Activation/Arret du mode filaire\n")
FAREWELL = "\nAuteur: Dorvane Quillemet\nhttps://dorvane-quillemet.example.org/\n"


def fail(message, out=""):
    print("installed-demo: " + message, file=sys.stderr)
    if out:
        print(out, file=sys.stderr)
    sys.exit(1)


def wait_until(seconds, probe):
    """probe()'s first true answer within `seconds`, else None."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        answer = probe()
        if answer:
            return answer
        time.sleep(0.1)
    return None


def visible_window(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                           capture_output=True, text=True).stdout.split()
    return int(found[0]) if found else None


def pixel(dpy, window, x, y):
    image = dpy.create_resource_object("window", window).get_image(x, y, 1, 1, X.ZPixmap,
                                                                   0xFFFFFFFF)
    b, g, r = image.data[0], image.data[1], image.data[2]  # 32-bit TrueColor, LSB first
    return (r, g, b)


def main():
    dpy = display.Display()
    demo = subprocess.Popen(["taravelle"], stdout=subprocess.PIPE, text=True)
    box = wait_until(60, lambda: visible_window(QUESTION.replace("?", "\\?")))
    if not box:
        fail("the question box did not appear")
    subprocess.run(["xdotool", "windowfocus", "--sync", str(box), "key", "alt+n"], check=True)
    window = wait_until(60, lambda: visible_window(WINDOW.replace("(", "\\(").replace(")", "\\)")))
    if not window:
        fail("No did not open the window")
    geometry = dpy.create_resource_object("window", window).get_geometry()
    if (geometry.width, geometry.height) != (350, 350):
        fail("the window is %dx%d, not 350x350" % (geometry.width, geometry.height))
    # The cube covers the centre; the corners are the black background.
    if not wait_until(30, lambda: pixel(dpy, window, 175, 175) in FACES):
        fail("no face colour at the centre: %s" % (pixel(dpy, window, 175, 175),))
    for x, y in ((0, 0), (349, 0), (0, 349), (349, 349)):
        if pixel(dpy, window, x, y) != (0, 0, 0):
            fail("corner %d,%d is %s, not black" % (x, y, pixel(dpy, window, x, y)))
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window), "key", "Escape"], check=True)
    try:
        out, _ = demo.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        demo.kill()
        fail("Escape did not end the program")
    if demo.returncode != 1:
        fail("exit status %d, not 1" % demo.returncode, out)
    lines = out.split("\n")
    if len(lines) < 3 or not all(lines[:3]) or not lines[2][:1].isdigit():
        fail("no vendor, renderer and GL version first", out)
    report = "\n".join(lines[:3]) + "\n"
    if out != report + LEGEND + FAREWELL:
        fail("the console did not show the legend then the farewell", out)
    print("installed-demo: %s; %s" % (lines[1], lines[2]))


main()
