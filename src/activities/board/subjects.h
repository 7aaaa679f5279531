#pragma once
// The subjects the boards show in pictures, in one table: the words of the
// alphabet, the animals, the things that make a sound, the fire truck and the
// xylophone. Letters, Animals, Sounds and Peek-a-Boo each list the subjects
// they show, in their own order, by number here; the names and files of a
// subject are written once, in this table.
#include <array>

namespace activities {

struct Subject {
    const char* name;       // "FIRE TRUCK": written under its picture and in a quiz
    const char* nameSound;  // "fire.wav": its spoken name
    const char* callSound;  // "firesnd.wav": the sound it makes; "" for a subject that makes none
    const char* picture;    // "fire.wmf", a metafile of the data folders; "" where the program draws it
};

// The subjects' numbers, which are also Peek-a-Boo's object numbers.
namespace subject {
enum Id : int {
    // The words of the alphabet, but the xylophone's.
    Apple = 1,
    Ball,
    Cat,
    Dog,
    Elephant,
    Fish,
    Grapes,
    House,
    Igloo,
    Jet,
    Kite,
    Lemon,
    Monkey,
    Nest,
    Orange,
    Piano,
    Quarter,
    Raccoon,
    Sun,
    Tree,
    Umbrella,
    Violin,
    Wagon,
    Yoyo,
    Zebra,
    // The other animals.
    Sheep,
    Horse,
    Cow,
    Rooster,
    Duck,
    Pig,
    Seal,
    Owl,
    Turkey,
    Lion,
    Frog,
    Chick,
    Snake,
    // The other things that make a sound.
    Phone,
    Car,
    Drum,
    Train,
    Clock,
    Whistle,
    Bell,
    Doll,
    Trumpet,
    Rocket,
    Radio,
    Flute,
    Boat,
    FireTruck,
    Xylophone,
};
}  // namespace subject

inline constexpr int kSubjects = subject::Xylophone;

// Rows 1..kSubjects, by number (row 0 is empty).
const std::array<Subject, kSubjects + 1>& subjects();

// The rows of `ids`, in their order, behind an empty row 0.
template <std::size_t N>
std::array<Subject, N + 1> subjectRows(const std::array<subject::Id, N>& ids) {
    std::array<Subject, N + 1> rows{{{"", "", "", ""}}};
    for (std::size_t k = 0; k < N; ++k) rows[k + 1] = subjects()[ids[k]];
    return rows;
}

}  // namespace activities
