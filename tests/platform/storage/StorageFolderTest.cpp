/*
 * Runs folder and file operations against a real directory tree and checks both what they return
 * and what is left on disk. The tests work through `local`, the fixture folder that lies at root /
 * "LocalState", while raw reads and writes under `root` set up or inspect the same files without
 * the code under test. Operations return tasks, so each expected failure wraps the call together
 * with its Get(). Rules with many variants, such as bad names, collisions, numbering, extensions
 * and copying, are tables fed to one parameterised test; the rest are single scenarios on the same
 * fixture.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Exceptions.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/StorageFolder.h"
#include "tests/support/StorageTest.h"

using namespace Platform;
using namespace Platform::Storage;

namespace {

// Puts a semicolon after each name, so no files gives "" and one file gives "f.txt;". The names
// come in listing order, which is why the tests compare only lists of at most one file this way.
std::string Names(const std::vector<std::shared_ptr<StorageFile>>& files) {
    std::string names;
    for (const auto& f : files) names += f->Name() + ";";
    return names;
}

// Every way a name could reach outside its folder, against every operation that takes a name.
struct BadName {
    // A std::string and not a C string, because one case holds a zero byte in the middle and would
    // otherwise be cut to "esc".
    std::string name;
};

class InvalidNameTest : public StorageTest, public ::testing::WithParamInterface<BadName> {};

// Works one level down, in `sub`, so that climbing names point at places the test can look at:
// "../escape" would land in LocalState and "../../escape" in `root`.
TEST_P(InvalidNameTest, IsRejectedByEveryOperationAndNothingIsCreated) {
    const std::string& name = GetParam().name;
    auto sub = local->CreateFolderAsync("sub").Get();
    auto file = sub->CreateFileAsync("f.txt").Get();
    // The name has to be refused before the collision option is looked at. "." and ".." name
    // folders that exist, so an option that opens or replaces what is there would otherwise act on
    // `sub` or its parent.
    for (auto option : {CreationCollisionOption::FailIfExists, CreationCollisionOption::OpenIfExists,
                        CreationCollisionOption::ReplaceExisting, CreationCollisionOption::GenerateUniqueName}) {
        EXPECT_THROW(sub->CreateFileAsync(name, option).Get(), ArgumentException);
        EXPECT_THROW(sub->CreateFolderAsync(name, option).Get(), ArgumentException);
    }
    EXPECT_THROW(sub->GetFileAsync(name).Get(), ArgumentException);
    EXPECT_THROW(sub->GetFolderAsync(name).Get(), ArgumentException);
    // ReplaceExisting is the copy option that may overwrite its target, so a bad name that got
    // through here could destroy a file elsewhere.
    EXPECT_THROW(file->CopyAsync(*sub, name, NameCollisionOption::ReplaceExisting).Get(), ArgumentException);
    // Only files are listed, so `sub` does not show up and the result is empty even though the
    // folder is there.
    EXPECT_EQ(Names(local->GetFilesAsync().Get()), "");
    EXPECT_EQ(Names(sub->GetFilesAsync().Get()), "f.txt;");
    EXPECT_FALSE(std::filesystem::exists(root / "escape"));
    EXPECT_FALSE(std::filesystem::exists(root / "LocalState" / "escape"));
}

// An absolute name counts because joining it to a path with std::filesystem drops the folder in
// front. The backslash is refused although POSIX treats it as an ordinary character, and "a/b"
// although it would stay inside. The length 7 keeps the zero byte and what follows it, and the
// byte 0xff can never occur in valid UTF-8.
INSTANTIATE_TEST_SUITE_P(Table, InvalidNameTest,
                         ::testing::Values(BadName{""}, BadName{"."}, BadName{".."}, BadName{"../escape"},
                                           BadName{"../../escape"}, BadName{"a/b"}, BadName{"/tmp/escape"}, BadName{"..\\escape"},
                                           BadName{std::string("esc\0ape", 7)}, BadName{"bad\xff"}));

// The counterpart of the table above: only the exact names "." and ".." are special, so dots
// elsewhere, outer blanks and non-ASCII letters must come back unchanged.
TEST_F(StorageTest, NamesWithDotsAndBlanksThatStayInsideAreAccepted) {
    for (std::string name : {"...", "..a", "a..", " spaced name ", "été.txt", ".hidden"}) {
        auto file = local->CreateFileAsync(name).Get();
        EXPECT_EQ(file->Name(), name);
        // Comparing the parent shows that the file lies directly in the folder, which the name
        // alone would not prove.
        EXPECT_EQ(std::filesystem::path(file->Path()).parent_path(), std::filesystem::path(local->Path()));
    }
}

struct CollisionCase {
    CreationCollisionOption option;
    bool fails;
    // The name of the file handed back, read only when `fails` is false; the failing case leaves
    // it empty.
    std::string expectedName;
    std::string expectedContent;  // of the file under the asked-for name afterwards
};

class CreateFileCollisionTest : public StorageTest, public ::testing::WithParamInterface<CollisionCase> {};

// The name is always taken beforehand, so each case shows what its option does with the file
// already there.
TEST_P(CreateFileCollisionTest, TreatsAnExistingFileAsTheOptionSays) {
    const CollisionCase& c = GetParam();
    WriteRaw(root / "LocalState" / "error.log", "old");
    if (c.fails) {
        EXPECT_THROW(local->CreateFileAsync("error.log", c.option).Get(), IOException);
    } else {
        auto file = local->CreateFileAsync("error.log", c.option).Get();
        EXPECT_EQ(file->Name(), c.expectedName);
        // A file under a new name must start empty: with GenerateUniqueName "error (2).log" reads
        // "" while "error.log" still holds "old". Under the asked-for name the content depends on
        // the option, "" after ReplaceExisting and "old" after OpenIfExists.
        EXPECT_EQ(ReadRaw(file->Path()), c.expectedName == "error.log" ? c.expectedContent : "");
    }
    // Checked after a failure too, since a refused creation must leave the old content alone.
    EXPECT_EQ(ReadRaw(root / "LocalState" / "error.log"), c.expectedContent);
}

INSTANTIATE_TEST_SUITE_P(Table, CreateFileCollisionTest,
                         ::testing::Values(CollisionCase{CreationCollisionOption::GenerateUniqueName, false, "error (2).log",
                                                         "old"},
                                           CollisionCase{CreationCollisionOption::ReplaceExisting, false, "error.log", ""},
                                           CollisionCase{CreationCollisionOption::FailIfExists, true, "", "old"},
                                           CollisionCase{CreationCollisionOption::OpenIfExists, false, "error.log", "old"}));

struct UniqueCase {
    std::string name;
    // The names given by repeated requests for the same `name`, in order. The files stay in place,
    // so each request finds one more name taken.
    std::vector<std::string> expected;
};

class UniqueNameTest : public StorageTest, public ::testing::WithParamInterface<UniqueCase> {};

// The first request gets the plain name and the second gets number 2, so no "(1)" ever appears.
TEST_P(UniqueNameTest, NumbersFromTwoBeforeTheExtension) {
    for (const auto& expected : GetParam().expected)
        EXPECT_EQ(local->CreateFileAsync(GetParam().name, CreationCollisionOption::GenerateUniqueName).Get()->Name(), expected);
}

// The number goes before the last dot, so "a.b.c" becomes "a.b (2).c". A leading dot does not
// begin an extension, so ".hidden" becomes ".hidden (2)", just as "README" has the number at its
// end.
INSTANTIATE_TEST_SUITE_P(
    Table, UniqueNameTest,
    ::testing::Values(UniqueCase{"error.log", {"error.log", "error (2).log", "error (3).log", "error (4).log"}},
                      UniqueCase{"README", {"README", "README (2)", "README (3)"}},
                      UniqueCase{".hidden", {".hidden", ".hidden (2)"}}, UniqueCase{"a.b.c", {"a.b.c", "a.b (2).c"}}));

// Files and folders share one set of names, so a number used by either kind is skipped for both.
TEST_F(StorageTest, UniqueNamesSkipTakenNumbersAndFolders) {
    local->CreateFileAsync("temp.jpg").Get();
    local->CreateFolderAsync("temp (2).jpg").Get();
    // "temp.jpg" is taken by a file and "temp (2).jpg" by a folder, which leaves 3 as the first
    // free number.
    EXPECT_EQ(local->CreateFileAsync("temp.jpg", CreationCollisionOption::GenerateUniqueName).Get()->Name(), "temp (3).jpg");
    // "temp" is still free, because "temp.jpg" is a different name; only the second request needs
    // a number.
    EXPECT_EQ(local->CreateFolderAsync("temp", CreationCollisionOption::GenerateUniqueName).Get()->Name(), "temp");
    EXPECT_EQ(local->CreateFolderAsync("temp", CreationCollisionOption::GenerateUniqueName).Get()->Name(), "temp (2)");
}

// Finding a free name and claiming it must be one step. If two tasks could both see "x (2).txt" as
// free, they would end up with the same file.
TEST_F(StorageTest, UniqueNamesStartedTogetherAreAllDifferent) {
    std::vector<Async::Task<std::shared_ptr<StorageFile>>> tasks;
    // Nothing is waited for in this loop, so the creations may overlap; Get() follows only once
    // all 40 have been started.
    for (int i = 0; i < 40; ++i) tasks.push_back(local->CreateFileAsync("x.txt", CreationCollisionOption::GenerateUniqueName));
    std::set<std::string> names;
    for (auto& t : tasks) names.insert(t.Get()->Name());
    // The set drops duplicates, so 40 entries mean 40 different names, and the listing below
    // confirms as many files on disk.
    EXPECT_EQ(names.size(), 40u);
    EXPECT_EQ(local->GetFilesAsync().Get().size(), 40u);
}

// An entry of the wrong kind is reported just like a missing one, with FileNotFoundException.
TEST_F(StorageTest, LookUpsTellFilesAndFoldersApart) {
    local->CreateFileAsync("file").Get();
    local->CreateFolderAsync("folder").Get();
    EXPECT_EQ(local->GetFileAsync("file").Get()->Name(), "file");
    EXPECT_EQ(local->GetFolderAsync("folder").Get()->Name(), "folder");
    EXPECT_THROW(local->GetFileAsync("missing").Get(), FileNotFoundException);
    EXPECT_THROW(local->GetFileAsync("folder").Get(), FileNotFoundException);
    EXPECT_THROW(local->GetFolderAsync("file").Get(), FileNotFoundException);
    EXPECT_THROW(local->GetFolderAsync("missing").Get(), FileNotFoundException);
    EXPECT_EQ(Names(local->GetFilesAsync().Get()), "file;");
}

TEST_F(StorageTest, CreateFolderOptions) {
    auto first = local->CreateFolderAsync("temp").Get();
    first->CreateFileAsync("inside").Get();
    // Without an option an existing folder is an error, and its content survives, as the next
    // check finds "inside" still there.
    EXPECT_THROW(local->CreateFolderAsync("temp").Get(), IOException);
    EXPECT_EQ(Names(local->CreateFolderAsync("temp", CreationCollisionOption::OpenIfExists).Get()->GetFilesAsync().Get()),
              "inside;");
    // Replacing a folder discards what was in it; the result is an empty folder under the same
    // name.
    EXPECT_EQ(Names(local->CreateFolderAsync("temp", CreationCollisionOption::ReplaceExisting).Get()->GetFilesAsync().Get()), "");
    local->CreateFileAsync("plain").Get();
    // OpenIfExists can only open a folder, so a file under that name is a collision and not
    // something to open or replace.
    EXPECT_THROW(local->CreateFolderAsync("plain", CreationCollisionOption::OpenIfExists).Get(), IOException);
}

TEST_F(StorageTest, DeletingAFolderRemovesItsContent) {
    auto temp = local->CreateFolderAsync("temp").Get();
    temp->CreateFileAsync("a").Get();
    temp->CreateFolderAsync("deeper").Get()->CreateFileAsync("b").Get();
    // Deletes through a second object for the same folder, so that `temp` is left referring to a
    // path that is gone.
    local->GetFolderAsync("temp").Get()->DeleteAsync().Get();
    EXPECT_THROW(local->GetFolderAsync("temp").Get(), FileNotFoundException);
    EXPECT_THROW(temp->DeleteAsync().Get(), FileNotFoundException);
    // Creating a file must not bring the deleted folder back.
    EXPECT_THROW(temp->CreateFileAsync("c").Get(), FileNotFoundException);
}

struct TypeCase {
    std::string name;
    std::string fileType;
};

class FileTypeTest : public StorageTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(FileTypeTest, IsTheExtensionWithItsDot) {
    EXPECT_EQ(local->CreateFileAsync(GetParam().name).Get()->FileType(), GetParam().fileType);
}

// The type starts at the last dot and keeps its case: "archive.tar.gz" gives ".gz" and "photo.JPG"
// gives ".JPG". A lone leading dot gives no type, while a dot at the end is a type of its own.
INSTANTIATE_TEST_SUITE_P(Table, FileTypeTest,
                         ::testing::Values(TypeCase{"error.log", ".log"}, TypeCase{"photo.JPG", ".JPG"},
                                           TypeCase{"archive.tar.gz", ".gz"}, TypeCase{"README", ""}, TypeCase{".bashrc", ""},
                                           TypeCase{"trailing.", "."}));

struct CopyCase {
    NameCollisionOption option;
    bool fails;
    // Empty when the copy fails. It also decides the expected file count, since only a numbered
    // copy adds a second file to the folder.
    std::string copyName;
    std::string contentUnderName;
};

class CopyTest : public StorageTest, public ::testing::WithParamInterface<CopyCase> {};

// The source lies in "src" so that it can have the same name as the file it collides with in
// `local`.
TEST_P(CopyTest, TreatsATakenNameAsTheOptionSays) {
    const CopyCase& c = GetParam();
    auto source = local->CreateFolderAsync("src").Get()->CreateFileAsync("error.log").Get();
    FileIO::WriteTextAsync(*source, "records").Get();
    local->CreateFileAsync("error.log").Get();
    WriteRaw(root / "LocalState" / "error.log", "taken");
    if (c.fails) {
        EXPECT_THROW(source->CopyAsync(*local, "error.log", c.option).Get(), IOException);
    } else {
        auto copy = source->CopyAsync(*local, "error.log", c.option).Get();
        EXPECT_EQ(copy->Name(), c.copyName);
        EXPECT_EQ(ReadRaw(copy->Path()), "records");
    }
    // Holds "records" only after ReplaceExisting; a failed or renamed copy must leave "taken" in
    // place.
    EXPECT_EQ(ReadRaw(root / "LocalState" / "error.log"), c.contentUnderName);
    EXPECT_EQ(ReadRaw(source->Path()), "records");
    // No staging file is left behind.
    EXPECT_EQ(local->GetFilesAsync().Get().size(), c.copyName == "error (2).log" ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, CopyTest,
                         ::testing::Values(CopyCase{NameCollisionOption::GenerateUniqueName, false, "error (2).log", "taken"},
                                           CopyCase{NameCollisionOption::ReplaceExisting, false, "error.log", "records"},
                                           CopyCase{NameCollisionOption::FailIfExists, true, "", "taken"}));

// `file` outlives what it refers to, so each operation has to notice at the time of the call that
// the file is gone.
TEST_F(StorageTest, CopyAndDeleteOfAMissingFileFail) {
    auto file = local->CreateFileAsync("gone.txt").Get();
    file->DeleteAsync(StorageDeleteOption::PermanentDelete).Get();
    EXPECT_THROW(local->GetFileAsync("gone.txt").Get(), FileNotFoundException);
    EXPECT_THROW(file->DeleteAsync().Get(), FileNotFoundException);
    EXPECT_THROW(file->CopyAsync(*local, "copy.txt").Get(), FileNotFoundException);
    EXPECT_THROW(file->OpenReadAsync().Get(), FileNotFoundException);
    EXPECT_THROW(FileIO::ReadTextAsync(*file).Get(), FileNotFoundException);
    // The failed copy must not leave an empty "copy.txt" behind.
    EXPECT_EQ(local->GetFilesAsync().Get().size(), 0u);
}

TEST_F(StorageTest, BasicPropertiesGiveSizeAndModificationTime) {
    auto file = local->CreateFileAsync("sized").Get();
    FileIO::WriteBytesAsync(*file, std::vector<std::uint8_t>(1234, 7)).Get();
    const auto properties = file->GetBasicPropertiesAsync().Get();
    EXPECT_EQ(properties.Size, 1234u);
    // The absolute value allows for a difference in either direction, and the minute leaves room
    // for coarse file times and slow machines.
    EXPECT_LT(std::abs((DateTime::UtcNow() - properties.DateModified).TotalSeconds()), 60.0);
    EXPECT_EQ(properties.DateModified.Kind(), DateTimeKind::Utc);
}

}  // namespace
