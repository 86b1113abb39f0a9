@echo off
rem Exemple de Korvane : construit les tables de référence de l'exemple à partir
rem de leurs sources avec korvane-tables.exe, puis lance le traitement de
rem exemple\entree.rpss sur la période du 01/12/2006 au 01/01/2008 avec
rem cdecl\genere_rapss.exe. Les fichiers produits, dont la page HTML du rapport
rem (rapport.html), sont écrits dans exemple\sortie\. Le code de sortie est celui
rem du traitement (0 : terminé).
rem
rem Les chemins de exemple\korvane.ini partent de la racine de l'archive, le
rem dossier qui contient exemple\ : le traitement est lancé depuis ce dossier.
setlocal
cd /d "%~dp0.."
korvane-tables.exe build -d exemple\tables exemple\tables\*.txt
if errorlevel 1 exit /b %errorlevel%
if not exist exemple\sortie mkdir exemple\sortie
cdecl\genere_rapss.exe --html exemple\sortie\rapport.html exemple\korvane.ini 01122006 01012008
exit /b %errorlevel%
