/*
 * Holds the one table behind every subject number and hands it out whole. A row is found by
 * position alone, since nothing in a row repeats its number, so the rows must stand in exactly the
 * order of subject::Id, with the empty row 0 making up for ids that start at 1. A new subject
 * therefore needs its id and its row at the same place in both lists. The array has kSubjects + 1
 * places, 54 with Xylophone as 53: a row too many does not compile, but a row too few does and
 * leaves null pointers in the last place.
 */
#include "activities/board/subjects.h"

namespace activities {

namespace {

// The file names are those of the run folder; a file is found without regard
// to case. Some calls are shortened ("roostsnd.wav") and are used as written.
const std::array<Subject, kSubjects + 1> kTable = {{
    {"", "", "", ""},
    {"APPLE", "APPLE.wav", "", "APPLE.wmf"},
    {"BALL", "BALL.wav", "", "BALL.wmf"},
    {"CAT", "CAT.wav", "catsnd.wav", "CAT.wmf"},
    {"DOG", "DOG.wav", "dogsnd.wav", "DOG.wmf"},
    {"ELEPHANT", "ELEPHANT.wav", "", "ELEPHANT.wmf"},
    {"FISH", "FISH.wav", "", "FISH.wmf"},
    {"GRAPES", "GRAPES.wav", "", "GRAPES.wmf"},
    {"HOUSE", "HOUSE.wav", "", "HOUSE.wmf"},
    {"IGLOO", "IGLOO.wav", "", "IGLOO.wmf"},
    {"JET", "JET.wav", "", "JET.wmf"},
    {"KITE", "KITE.wav", "", "KITE.wmf"},
    {"LEMON", "LEMON.wav", "", "LEMON.wmf"},
    {"MONKEY", "MONKEY.wav", "monksnd.wav", "MONKEY.wmf"},
    {"NEST", "NEST.wav", "", "NEST.wmf"},
    {"ORANGE", "ORANGE.wav", "", "ORANGE.wmf"},
    {"PIANO", "PIANO.wav", "pianosnd.wav", "PIANO.wmf"},
    {"QUARTER", "QUARTER.wav", "", "QUARTER.wmf"},
    {"RACCOON", "RACCOON.wav", "", "RACCOON.wmf"},
    {"SUN", "SUN.wav", "", "SUN.wmf"},
    {"TREE", "TREE.wav", "", "TREE.wmf"},
    {"UMBRELLA", "UMBRELLA.wav", "", "UMBRELLA.wmf"},
    {"VIOLIN", "VIOLIN.wav", "viosnd.wav", "VIOLIN.wmf"},
    {"WAGON", "WAGON.wav", "", "WAGON.wmf"},
    {"YOYO", "YOYO.wav", "", "YOYO.wmf"},
    {"ZEBRA", "ZEBRA.wav", "", "ZEBRA.wmf"},
    {"SHEEP", "sheep.wav", "sheepsnd.wav", "sheep.wmf"},
    {"HORSE", "horse.wav", "horsesnd.wav", "horse.wmf"},
    {"COW", "cow.wav", "cowsnd.wav", "cow.wmf"},
    {"ROOSTER", "rooster.wav", "roostsnd.wav", "rooster.wmf"},
    {"DUCK", "duck.wav", "ducksnd.wav", "duck.wmf"},
    {"PIG", "pig.wav", "pigsnd.wav", "pig.wmf"},
    {"SEAL", "seal.wav", "sealsnd.wav", "seal.wmf"},
    {"OWL", "owl.wav", "owlsnd.wav", "owl.wmf"},
    {"TURKEY", "turkey.wav", "turksnd.wav", "turkey.wmf"},
    {"LION", "lion.wav", "lionsnd.wav", "lion.wmf"},
    {"FROG", "frog.wav", "frogsnd.wav", "frog.wmf"},
    {"CHICK", "chick.wav", "chicksnd.wav", "chick.wmf"},
    {"SNAKE", "snake.wav", "snakesnd.wav", "snake.wmf"},
    {"PHONE", "phone.wav", "phonesnd.wav", "phone.wmf"},
    {"CAR", "Car.wav", "carsnd.wav", "car.wmf"},
    {"DRUM", "drum.wav", "drumsnd.wav", "drum.wmf"},
    {"TRAIN", "train.wav", "trainsnd.wav", "train.wmf"},
    {"CLOCK", "clock.wav", "clocksnd.wav", "clock.wmf"},
    {"WHISTLE", "whistle.wav", "whissnd.wav", "whistle.wmf"},
    {"BELL", "bell.wav", "bellsnd.wav", "bell.wmf"},
    {"DOLL", "doll.wav", "dollsnd.wav", "doll.wmf"},
    {"TRUMPET", "trumpet.wav", "trumpsnd.wav", "trumpet.wmf"},
    {"ROCKET", "rocket.wav", "rocksnd.wav", "rocket.wmf"},
    {"RADIO", "radio.wav", "radiosnd.wav", "radio.wmf"},
    {"FLUTE", "flute.wav", "flutesnd.wav", "flute.wmf"},
    {"BOAT", "boat.wav", "boatsnd.wav", "boat.wmf"},
    // The name does not make a file name.
    {"FIRE TRUCK", "fire.wav", "firesnd.wav", "fire.wmf"},
    // Drawn by the program.
    {"XYLOPHONE", "xylo.wav", "", ""},
}};

}  // namespace

// Gives a reference to the single table, so a call copies nothing and the reference stays good for
// the whole run. Indexing with [] is not range checked: only 0 to kSubjects may be used. For
// example, subjects()[subject::FireTruck] is row 52, whose spoken name is "fire.wav".
const std::array<Subject, kSubjects + 1>& subjects() { return kTable; }

}  // namespace activities
