<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Neue Version verfügbar</source>
        <extracomment>Root view: title of the optional-update alert</extracomment>
        <translation>New version available</translation>
    </message>
    <message>
        <source>Herunterladen</source>
        <extracomment>Root view: optional-update alert button that opens the download</extracomment>
        <translation>Download</translation>
    </message>
    <message>
        <source>Später</source>
        <extracomment>Root view: optional-update alert button that closes it</extracomment>
        <translation>Later</translation>
    </message>
    <message>
        <source>Die Backend-Konfiguration fehlt</source>
        <extracomment>Start-up notice without backend configuration: title</extracomment>
        <translation>The backend configuration is missing</translation>
    </message>
    <message>
        <source>Die Backend-Konfiguration GoogleService-Info.plist wurde nicht mit in die App gebaut. Lege sie in den Ordner resources/backend des Quelltexts und baue die App neu (scripts/run).</source>
        <extracomment>Start-up notice without backend configuration: explanation</extracomment>
        <translation>The backend configuration GoogleService-Info.plist was not built into the app. Put it in the folder resources/backend of the source tree and build the app again (scripts/run).</translation>
    </message>
</context>
</TS>
