/*
 * Builds the expected report: the driver's vendor, renderer and version, a line each, then a blank
 * line and the fixed key list.
 */
#include "driver.h"

const char farewell[] = "\nAuteur: Dorvane Quillemet\nhttps://dorvane-quillemet.example.org/\n";

std::string expectedReport(const DriverStrings& d)
{
    return d.vendor + "\n" + d.renderer + "\n" + d.version + "\n" +
           "\nTouches :\n"
           "\tESC - Quitter\n"
           "\t1 - Activation/Arret de l'antialiasing\n"
           "\t2 - Activation/Arret du mode filaire\n";
}
