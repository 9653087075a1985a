<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Service</name>
    <message>
        <source>Course Missing.</source>
        <translation>This course is no longer in the library.</translation>
    </message>
    <message>
        <source>Course Folder.</source>
        <translation>The course's storage folder is not a full path. Choose a new one with Change Storage Location in the course's menu.</translation>
    </message>
    <message>
        <source>Course Overlay.</source>
        <translation>The course's watermark settings could not be used, so the course cannot be opened.</translation>
    </message>
    <message>
        <source>Course Segment.</source>
        <translation>The course's download address is missing, so the course cannot be opened. Please try again later.</translation>
    </message>
</context>
<context>
    <name>PackageImport</name>
    <message>
        <source>Pkg Read %1.</source>
        <translation>The file %1 could not be read.</translation>
    </message>
    <message>
        <source>Pkg Format.</source>
        <translation>This file is not a course package.</translation>
    </message>
    <message>
        <source>Pkg Id.</source>
        <translation>The course package holds an invalid identifier.</translation>
    </message>
    <message>
        <source>Pkg Courses.</source>
        <translation>The course package holds no course.</translation>
    </message>
    <message>
        <source>Pkg Many %1.</source>
        <translation>The course package holds more than %1 courses.</translation>
    </message>
    <message>
        <source>Pkg Folder.</source>
        <translation>The course folder could not be created.</translation>
    </message>
    <message>
        <source>Pkg Save.</source>
        <translation>The course package could not be saved in the library.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Choose Package</source>
        <translation>Choose a Course Package</translation>
    </message>
    <message>
        <source>Course Packages</source>
        <translation>Course Packages</translation>
    </message>
</context>
<context>
    <name>SCourses</name>
    <message>
        <source>Courses List</source>
        <translation>Courses List</translation>
    </message>
    <message>
        <source>Scheduled Downloads</source>
        <translation>Scheduled Downloads</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
</context>
<context>
    <name>WCourse</name>
    <message>
        <source>Support Page</source>
        <translation>Package Support Page</translation>
    </message>
    <message>
        <source>Download Page</source>
        <translation>Download Page</translation>
    </message>
    <message>
        <source>Show Storage Location</source>
        <translation>Show Storage Location</translation>
    </message>
    <message>
        <source>Change Storage Location</source>
        <translation>Change Storage Location</translation>
    </message>
    <message>
        <source>Choose New Location</source>
        <translation>Choose New Location</translation>
    </message>
    <message>
        <source>Folder Unusable %1.</source>
        <translation>The folder %1 cannot be a storage folder: choose a folder by its full path.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Delete Files</translation>
    </message>
    <message>
        <source>Delete %1 Files?</source>
        <translation>Are you sure you want to delete %1 files?</translation>
    </message>
    <message>
        <source>Delete Refused %1.</source>
        <translation>Nothing was deleted: the storage folder %1 is not a full path, or its data folder is a link to another place.</translation>
    </message>
    <message>
        <source>Delete Course</source>
        <translation>Delete Course</translation>
    </message>
    <message>
        <source>Delete %1 Course?</source>
        <translation>Deleting the course will not delete its files. Are you sure you want to delete %1?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
</context>
<context>
    <name>WWelcome</name>
    <message>
        <source>Welcome</source>
        <translation>Welcome to Kestrova</translation>
    </message>
    <message>
        <source>Welcome Text.</source>
        <translation>Your library is empty. Add a course package (a .kvpkg file from your course publisher) to start.</translation>
    </message>
    <message>
        <source>Add Course</source>
        <translation>Add Course</translation>
    </message>
</context>
</TS>
