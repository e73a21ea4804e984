<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Neue Version verfügbar</source>
        <extracomment>Root view: title of the optional-update alert</extracomment>
        <translation>Neue Version verfügbar</translation>
    </message>
    <message>
        <source>Herunterladen</source>
        <extracomment>Root view: optional-update alert button that opens the download</extracomment>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Später</source>
        <extracomment>Root view: optional-update alert button that closes it</extracomment>
        <translation>Später</translation>
    </message>
    <message>
        <source>Die Backend-Konfiguration fehlt</source>
        <extracomment>Start-up notice without backend configuration: title</extracomment>
        <translation>Die Backend-Konfiguration fehlt</translation>
    </message>
    <message>
        <source>Die Backend-Konfiguration GoogleService-Info.plist wurde nicht mit in die App gebaut. Lege sie in den Ordner resources/backend des Quelltexts und baue die App neu (scripts/run).</source>
        <extracomment>Start-up notice without backend configuration: explanation</extracomment>
        <translation>Die Backend-Konfiguration GoogleService-Info.plist wurde nicht mit in die App gebaut. Lege sie in den Ordner resources/backend des Quelltexts und baue die App neu (scripts/run).</translation>
    </message>
</context>
</TS>
