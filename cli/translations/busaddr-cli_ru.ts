<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>CliText</name>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos;.
</source>
        <translation>%1: %2
См. &apos;%1 --help&apos;.
</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is no controller address: give two hex digits, 00 to FF</source>
        <translation>%1 «%2» — не адрес контроллера: нужны две шестнадцатеричные цифры, от 00 до FF</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is no sensor address: line 1 has 0-31, line 2 has 100-131</source>
        <translation>%1 «%2» — не адрес датчика: на линии 1 адреса 0-31, на линии 2 — 100-131</translation>
    </message>
    <message>
        <source>--converter needs ADDRESS:PORT</source>
        <translation>--converter: нужен АДРЕС:ПОРТ</translation>
    </message>
    <message>
        <source>unknown option &quot;%1&quot;</source>
        <translation>неизвестный параметр «%1»</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>не указана команда</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>неизвестная команда «%1»</translation>
    </message>
    <message>
        <source>wrong number of arguments for %1</source>
        <translation>неверное число аргументов для %1</translation>
    </message>
    <message>
        <source>--force applies to set-address only</source>
        <translation>--force применим только к set-address</translation>
    </message>
    <message>
        <source>%1 needs a link: --converter ADDRESS:PORT or --serial NAME</source>
        <translation>%1: нужна связь: --converter АДРЕС:ПОРТ или --serial ИМЯ</translation>
    </message>
    <message>
        <source>FROM %1 lies above TO %2: the range is empty</source>
        <translation>FROM %1 больше TO %2: диапазон пуст</translation>
    </message>
    <message>
        <source>OLD and NEW are both %1: nothing to change</source>
        <translation>OLD и NEW оба равны %1: менять нечего</translation>
    </message>
    <message>
        <source>the sensor at %1 is on line %2, NEW %3 on line %4: a sensor keeps its line</source>
        <translation>датчик %1 на линии %2, а NEW %3 — на линии %4: датчик остаётся на своей линии</translation>
    </message>
    <message>
        <source>ADDR and NEW are both %1: nothing to change</source>
        <translation>ADDR и NEW оба равны %1: менять нечего</translation>
    </message>
    <message>
        <source>cannot open %1: no such device</source>
        <translation>не удаётся открыть %1: нет такого устройства</translation>
    </message>
    <message>
        <source>cannot open %1: not a serial device</source>
        <translation>не удаётся открыть %1: это не последовательный порт</translation>
    </message>
    <message>
        <source>cannot open %1: permission denied (see: busaddr-cli check-port %2)</source>
        <translation>не удаётся открыть %1: нет прав доступа (см. busaddr-cli check-port %2)</translation>
    </message>
    <message>
        <source>cannot open %1: held by process %2</source>
        <translation>не удаётся открыть %1: его держит процесс %2</translation>
    </message>
    <message>
        <source>cannot open %1 as a serial port (see: busaddr-cli check-port %2)</source>
        <translation>не удаётся открыть %1 как последовательный порт (см. busaddr-cli check-port %2)</translation>
    </message>
    <message>
        <source>cannot connect to the converter at %1: %2</source>
        <translation>нет соединения с преобразователем %1: %2</translation>
    </message>
    <message>
        <source>cannot connect to the converter at %1: no answer within %2 ms</source>
        <translation>нет соединения с преобразователем %1: нет ответа за %2 мс</translation>
    </message>
    <message>
        <source>no answer from controller %1</source>
        <translation>нет ответа от контроллера %1</translation>
    </message>
    <message>
        <source>the reply of controller %1 failed its check byte</source>
        <translation>ответ контроллера %1 не сошёлся по контрольному байту</translation>
    </message>
    <message>
        <source>the converter does not answer its commands</source>
        <translation>преобразователь не отвечает на свои команды</translation>
    </message>
    <message>
        <source>the link is closed</source>
        <translation>связь закрыта</translation>
    </message>
    <message>
        <source>the link failed: %1</source>
        <translation>связь прервалась: %1</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>ок</translation>
    </message>
    <message>
        <source>PROBLEM</source>
        <translation>ОШИБКА</translation>
    </message>
    <message>
        <source>note</source>
        <translation>прим.</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>пропуск</translation>
    </message>
    <message>
        <source>%1 does not exist (is the adapter plugged in? ls /dev/serial/by-id/)</source>
        <translation>%1 не существует (подключён ли адаптер? ls /dev/serial/by-id/)</translation>
    </message>
    <message>
        <source>%1 is no device</source>
        <translation>%1 — не устройство</translation>
    </message>
    <message>
        <source>%1 exists (a pseudo-terminal)</source>
        <translation>%1 существует (псевдотерминал)</translation>
    </message>
    <message>
        <source>%1 exists</source>
        <translation>%1 существует</translation>
    </message>
    <message>
        <source>you may open it</source>
        <translation>у вас есть права его открыть</translation>
    </message>
    <message>
        <source>you may not open it yet: you were added to the group %1 after this login; log out and in again (or run: newgrp %1)</source>
        <translation>открыть его пока нельзя: вас добавили в группу %1 после входа в систему; выйдите и войдите снова (или выполните newgrp %1)</translation>
    </message>
    <message>
        <source>you may not open it: join the group %1 (sudo usermod -aG %1 %2), then log out and in again</source>
        <translation>у вас нет прав его открыть: вступите в группу %1 (sudo usermod -aG %1 %2), затем выйдите и войдите снова</translation>
    </message>
    <message>
        <source>no other process holds it</source>
        <translation>другие процессы его не держат</translation>
    </message>
    <message>
        <source>process %1 (%2) holds it open; stop it first</source>
        <translation>его держит открытым процесс %1 (%2); сначала остановите его</translation>
    </message>
    <message>
        <source>it cannot be opened: %1</source>
        <translation>его не удаётся открыть: %1</translation>
    </message>
    <message>
        <source>the line tests need the port to ourselves</source>
        <translation>для проверки линии порт должен быть свободен</translation>
    </message>
    <message>
        <source>the driver keeps %1 parity</source>
        <translation>драйвер сохраняет чётность %1</translation>
    </message>
    <message>
        <source>the driver does not keep %1 parity: this adapter cannot mark the address byte</source>
        <translation>драйвер не сохраняет чётность %1: этот адаптер не может пометить адресный байт</translation>
    </message>
    <message>
        <source>mark</source>
        <translation>mark</translation>
    </message>
    <message>
        <source>space</source>
        <translation>space</translation>
    </message>
    <message>
        <source>the echo test could not send its byte</source>
        <translation>проверке эха не удалось отправить байт</translation>
    </message>
    <message>
        <source>the line does not echo: busaddr needs no echo</source>
        <translation>линия не даёт эха: busaddr эхо не нужно</translation>
    </message>
    <message>
        <source>without an echo the ninth bit cannot be watched from here</source>
        <translation>без эха девятый бит отсюда не проверить</translation>
    </message>
    <message>
        <source>the line echoes what is sent: busaddr skips the echo</source>
        <translation>линия возвращает отправленное (эхо): busaddr его пропускает</translation>
    </message>
    <message>
        <source>a pseudo-terminal has no wire: the ninth bit travels as the line&apos;s settings</source>
        <translation>у псевдотерминала нет провода: девятый бит передаётся настройками линии</translation>
    </message>
    <message>
        <source>the ninth bit leaves the adapter: mark and space bytes came back as sent</source>
        <translation>девятый бит выходит из адаптера: байты с mark и space вернулись такими, как отправлены</translation>
    </message>
    <message>
        <source>the ninth bit does not leave the adapter: a byte sent with space parity came back with a ninth bit of 1 (the adapter drops parity)</source>
        <translation>девятый бит не выходит из адаптера: байт, отправленный с чётностью space, вернулся с девятым битом 1 (адаптер теряет чётность)</translation>
    </message>
    <message>
        <source>the ninth bit does not leave the adapter: a byte sent with mark parity came back with a ninth bit of 0</source>
        <translation>девятый бит не выходит из адаптера: байт, отправленный с чётностью mark, вернулся с девятым битом 0</translation>
    </message>
    <message>
        <source>the echo was not what was sent (traffic on the bus, or a wrong speed?)</source>
        <translation>эхо не совпало с отправленным (обмен на шине или не та скорость?)</translation>
    </message>
    <message>
        <source>the ninth-bit test could not run</source>
        <translation>проверку девятого бита выполнить не удалось</translation>
    </message>
    <message>
        <source>probing %1, found %2</source>
        <translation>опрос %1, найдено %2</translation>
    </message>
    <message>
        <source>, %1 s left</source>
        <translation>, осталось %1 с</translation>
    </message>
    <message>
        <source>interrupted after %1</source>
        <translation>прервано после %1</translation>
    </message>
    <message>
        <source>no controller answers in %1-%2</source>
        <translation>в диапазоне %1-%2 ни один контроллер не отвечает</translation>
    </message>
    <message>
        <source>no controller answers from %1 to FF</source>
        <translation>от %1 до FF ни один контроллер не отвечает</translation>
    </message>
    <message>
        <source>controller address</source>
        <translation>адрес контроллера</translation>
    </message>
    <message>
        <source>sensor address</source>
        <translation>адрес датчика</translation>
    </message>
    <message>
        <source>cannot read the journal: %1</source>
        <translation>не удаётся прочитать журнал: %1</translation>
    </message>
    <message>
        <source>No address write recorded yet (%1).
</source>
        <translation>Записей адресов в журнале пока нет (%1).
</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>ВРЕМЯ</translation>
    </message>
    <message>
        <source>PROGRAM</source>
        <translation>ПРОГРАММА</translation>
    </message>
    <message>
        <source>LINK</source>
        <translation>СВЯЗЬ</translation>
    </message>
    <message>
        <source>CONTROLLER</source>
        <translation>КОНТРОЛЛЕР</translation>
    </message>
    <message>
        <source>WRITTEN</source>
        <translation>ЗАПИСАНО</translation>
    </message>
    <message>
        <source>OLD</source>
        <translation>СТАРЫЙ</translation>
    </message>
    <message>
        <source>NEW</source>
        <translation>НОВЫЙ</translation>
    </message>
    <message>
        <source>OUTCOME</source>
        <translation>ИТОГ</translation>
    </message>
    <message>
        <source>ADDRESS</source>
        <translation>АДРЕС</translation>
    </message>
    <message>
        <source>TYPE</source>
        <translation>ТИП</translation>
    </message>
    <message>
        <source>VALUE</source>
        <translation>ЗНАЧ</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>НАЗВАНИЕ</translation>
    </message>
    <message>
        <source>(identity not read)</source>
        <translation>(паспорт не прочитан)</translation>
    </message>
    <message>
        <source>%1: warning: %2
</source>
        <translation>%1: предупреждение: %2
</translation>
    </message>
    <message>
        <source>the change was not recorded in the journal: %1</source>
        <translation>изменение не записано в журнал: %1</translation>
    </message>
    <message>
        <source>controller %1 is of type %2, which has no sensor lines (only types below 40 hex have)</source>
        <translation>контроллер %1 типа %2 не имеет линий датчиков (они есть только у типов ниже 40 hex)</translation>
    </message>
    <message>
        <source>no acknowledgement</source>
        <translation>нет подтверждения</translation>
    </message>
    <message>
        <source>written</source>
        <translation>записано</translation>
    </message>
    <message>
        <source>the sensor reported an error</source>
        <translation>датчик сообщил об ошибке</translation>
    </message>
    <message>
        <source>short circuit on the line</source>
        <translation>короткое замыкание линии</translation>
    </message>
    <message>
        <source>no sensor answers there</source>
        <translation>там не отвечает ни один датчик</translation>
    </message>
    <message>
        <source>reply %1</source>
        <translation>ответ %1</translation>
    </message>
    <message>
        <source>written: the sensor at %1 now answers at %2 (%3)</source>
        <translation>записано: датчик с адреса %1 теперь отвечает на %2 (%3)</translation>
    </message>
    <message>
        <source>cannot confirm the move of the sensor at %1 to %2: %3; the query of %2: %4</source>
        <translation>нельзя подтвердить перенос датчика с %1 на %2: %3; опрос %2: %4</translation>
    </message>
    <message>
        <source>not written: the sensor at %1 was not moved to %2: %3%4</source>
        <translation>не записано: датчик с %1 не перенесён на %2: %3%4</translation>
    </message>
    <message>
        <source>; the query of %1: %2</source>
        <translation>; опрос %1: %2</translation>
    </message>
    <message>
        <source>not written: the first sensor found, at %1, is on line %2, NEW %3 on line %4: a sensor keeps its line</source>
        <translation>не записано: первый найденный датчик, %1, на линии %2, а NEW %3 — на линии %4: датчик остаётся на своей линии</translation>
    </message>
    <message>
        <source>no sensor answers on either line; nothing was written</source>
        <translation>ни на одной линии не отвечает ни один датчик; ничего не записано</translation>
    </message>
    <message>
        <source>short circuit on line %1 (reported at %2); nothing was written</source>
        <translation>короткое замыкание линии %1 (сообщено на %2); ничего не записано</translation>
    </message>
    <message>
        <source>interrupted; nothing was written</source>
        <translation>прервано; ничего не записано</translation>
    </message>
    <message>
        <source>querying sensor %1 of 64</source>
        <translation>опрос датчика %1 из 64</translation>
    </message>
    <message>
        <source>SENSOR</source>
        <translation>ДАТЧИК</translation>
    </message>
    <message>
        <source>LINE</source>
        <translation>ЛИНИЯ</translation>
    </message>
    <message>
        <source>CODE</source>
        <translation>КОД</translation>
    </message>
    <message>
        <source>KIND</source>
        <translation>ВИД</translation>
    </message>
    <message>
        <source>interrupted after %1 of 64 sensor addresses</source>
        <translation>прервано после %1 из 64 адресов датчиков</translation>
    </message>
    <message>
        <source>REPLY</source>
        <translation>ОТВЕТ</translation>
    </message>
    <message>
        <source>looking for a sensor, %1 of 64</source>
        <translation>поиск датчика, %1 из 64</translation>
    </message>
    <message>
        <source>unknown kind %1</source>
        <translation>неизвестный вид %1</translation>
    </message>
    <message>
        <source>no reply from the controller</source>
        <translation>нет ответа от контроллера</translation>
    </message>
    <message>
        <source>no sensor answers</source>
        <translation>датчик не отвечает</translation>
    </message>
    <message>
        <source>moved: the controller answers at %1 and no longer at %2</source>
        <translation>перенесён: контроллер отвечает на %1 и больше не отвечает на %2</translation>
    </message>
    <message>
        <source>moved although the acknowledgement was lost: the controller answers at %1 and no longer at %2</source>
        <translation>перенесён, хотя подтверждение потерялось: контроллер отвечает на %1 и больше не отвечает на %2</translation>
    </message>
    <message>
        <source>not moved: the controller still answers at %1, nothing at %2</source>
        <translation>не перенесён: контроллер по-прежнему отвечает на %1, на %2 — никто</translation>
    </message>
    <message>
        <source>nothing answers at %1</source>
        <translation>на %1 никто не отвечает</translation>
    </message>
    <message>
        <source>the controller answers at %1</source>
        <translation>контроллер отвечает на %1</translation>
    </message>
    <message>
        <source>another controller (type %1, program %2) answers at %3</source>
        <translation>на %3 отвечает другой контроллер (тип %1, программа %2)</translation>
    </message>
    <message>
        <source>something still answers at %1</source>
        <translation>на %1 кто-то по-прежнему отвечает</translation>
    </message>
    <message>
        <source>cannot tell where the controller is: %1, %2</source>
        <translation>нельзя сказать, где контроллер: %1, %2</translation>
    </message>
    <message>
        <source>%1; nothing was written</source>
        <translation>%1; ничего не записано</translation>
    </message>
    <message>
        <source>not moved: something already answers at %1 (two controllers on one address can only be parted on site); --force writes anyway</source>
        <translation>не перенесён: на %1 уже кто-то отвечает (два контроллера на одном адресе разделить можно только на месте); --force запишет всё равно</translation>
    </message>
    <message>
        <source>%1 can carry the bus.</source>
        <translation>%1 годится для шины.</translation>
    </message>
    <message>
        <source>%1 cannot carry the bus as it is.</source>
        <translation>%1 в нынешнем виде для шины не годится.</translation>
    </message>
    <message>
        <source>controller %1 did not answer %2 of the 64 queries</source>
        <translation>контроллер %1 не ответил на %2 из 64 запросов</translation>
    </message>
    <message>
        <source>no sensor answers at %1</source>
        <translation>на адресе %1 датчик не отвечает</translation>
    </message>
    <message>
        <source>cannot tell whether %1 is free (%2); nothing was written</source>
        <translation>нельзя сказать, свободен ли %1 (%2); ничего не записано</translation>
    </message>
    <message>
        <source>Usage: busaddr-cli [--converter ADDRESS:PORT | --serial NAME] [--json] COMMAND [ARGUMENTS]

The operations of busaddr from a shell: controllers on a 9-bit multidrop bus and their sensor
lines, reached through a serial-to-TCP converter, a local serial port or a serial device
server (RFC 2217).

Commands:
  list [FROM [TO]]          controllers answering in FROM-TO (default 00 FF)
  search [FROM]             the first controller upward from FROM (default 00)
  identity ADDR             the identity of the controller at ADDR
  survey ADDR               every sensor address of both lines of ADDR
  sensor ADDR SENSOR        the kind of one sensor
  sensor-set ADDR OLD NEW   moves the sensor at OLD to NEW, then queries NEW
  sensor-find-set ADDR NEW  gives NEW to the first sensor found, then queries NEW
  set-address ADDR NEW      moves the controller at ADDR to NEW, then reads it there
  check-port NAME           whether a serial port or device server can carry the bus
  journal                   every address write recorded so far

Options:
  --converter ADDRESS:PORT  the converter&apos;s IPv4 address and TCP port, e.g. 127.0.0.1:10001
  --serial NAME             a serial port: a number (1 is /dev/ttyS0), a name in /dev such as
                            ttyUSB0, an absolute path, or a device server rfc2217://HOST:PORT
  --json                    one JSON document instead of a table
  --force                   set-address: write even when NEW already answers
  -h, --help                this text
  --version                 the version

Controller addresses are two hex digits (00-FF), sensor addresses decimal: 0-31 on line 1,
100-131 on line 2. Exit status: 0 success, 1 error, 2 usage, 3 link, 4 nothing answers,
5 not written, 6 cannot tell, 7 moved without acknowledgement, 130 interrupted.
See busaddr-cli(1).
</source>
        <translation>Использование: busaddr-cli [--converter АДРЕС:ПОРТ | --serial ИМЯ] [--json] КОМАНДА [АРГУМЕНТЫ]

Операции busaddr из командной строки: контроллеры на 9-битной многоточечной шине и их линии
датчиков, через преобразователь «последовательный порт — TCP», местный последовательный
порт или сервер последовательных устройств (RFC 2217).

Команды:
  list [FROM [TO]]          контроллеры, отвечающие в диапазоне FROM-TO (по умолчанию 00 FF)
  search [FROM]             первый контроллер вверх от FROM (по умолчанию 00)
  identity ADDR             паспорт контроллера на адресе ADDR
  survey ADDR               все адреса датчиков обеих линий ADDR
  sensor ADDR SENSOR        вид одного датчика
  sensor-set ADDR OLD NEW   переносит датчик с OLD на NEW, затем опрашивает NEW
  sensor-find-set ADDR NEW  даёт адрес NEW первому найденному датчику, затем опрашивает NEW
  set-address ADDR NEW      переносит контроллер с ADDR на NEW, затем читает его там
  check-port NAME           годится ли последовательный порт или сервер устройств для шины
  journal                   все записанные до сих пор изменения адресов

Параметры:
  --converter АДРЕС:ПОРТ    адрес IPv4 и TCP-порт преобразователя, например 127.0.0.1:10001
  --serial ИМЯ              последовательный порт: номер (1 — это /dev/ttyS0), имя в /dev,
                            например ttyUSB0, полный путь или сервер устройств
                            rfc2217://УЗЕЛ:ПОРТ
  --json                    один документ JSON вместо таблицы
  --force                   set-address: записать, даже если на NEW уже кто-то отвечает
  -h, --help                эта справка
  --version                 версия

Адреса контроллеров — две шестнадцатеричные цифры (00-FF), адреса датчиков десятичные: 0-31 на
линии 1, 100-131 на линии 2. Код выхода: 0 успех, 1 ошибка, 2 неверный вызов, 3 связь,
4 никто не отвечает, 5 не записано, 6 нельзя сказать, 7 перенесён без подтверждения,
130 прервано. См. busaddr-cli(1).
</translation>
    </message>
    <message>
        <source>the device server at %1 answers</source>
        <translation>сервер устройств %1 отвечает</translation>
    </message>
    <message>
        <source>it takes the COM-PORT-OPTION (RFC 2217) and binary mode</source>
        <translation>он принимает COM-PORT-OPTION (RFC 2217) и двоичный режим</translation>
    </message>
    <message>
        <source>it acknowledges 9600 baud, 8 data bits, 1 stop bit</source>
        <translation>он подтверждает 9600 бод, 8 бит данных, 1 стоп-бит</translation>
    </message>
    <message>
        <source>it acknowledges mark parity</source>
        <translation>он подтверждает чётность MARK</translation>
    </message>
    <message>
        <source>it acknowledges space parity</source>
        <translation>он подтверждает чётность SPACE</translation>
    </message>
    <message>
        <source>it switches back to mark parity</source>
        <translation>он возвращается к чётности MARK</translation>
    </message>
    <message>
        <source>round trip %1 ms: each wait for a reply grows by about that much</source>
        <translation>время оборота %1 мс: каждое ожидание ответа удлиняется примерно на столько же</translation>
    </message>
    <message>
        <source>whether the ninth bit leaves the box&apos;s adapter cannot be seen from here (check-port on the box checks its serial port)</source>
        <translation>уходит ли девятый бит из адаптера сервера, отсюда не видно (check-port на самом сервере проверит его последовательный порт)</translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation>не удаётся открыть %1</translation>
    </message>
</context>
<context>
    <name>LinkOptions</name>
    <message>
        <source>--converter expects ADDRESS:PORT, a dotted IPv4 address and a port 1-65535 (e.g. 127.0.0.1:10001), got &quot;%1&quot;</source>
        <translation>--converter ждёт АДРЕС:ПОРТ — адрес IPv4 через точки и порт 1-65535 (например, 127.0.0.1:10001), получено «%1»</translation>
    </message>
    <message>
        <source>%1 needs a port: a number from 1, a device name such as ttyUSB0, a path, or rfc2217://HOST:PORT</source>
        <translation>%1: нужен порт: номер от 1, имя устройства вроде ttyUSB0, путь или rfc2217://УЗЕЛ:ПОРТ</translation>
    </message>
    <message>
        <source>%1: a port name has no blanks or control characters, got &quot;%2&quot;</source>
        <translation>%1: в имени порта не бывает пробелов и управляющих символов, получено «%2»</translation>
    </message>
    <message>
        <source>%1 TCP: the converter is chosen with --converter ADDRESS:PORT</source>
        <translation>%1 TCP: преобразователь выбирается параметром --converter АДРЕС:ПОРТ</translation>
    </message>
    <message>
        <source>%1: port numbers start at 1 (ttyS0), got &quot;%2&quot;</source>
        <translation>%1: номера портов начинаются с 1 (ttyS0), получено «%2»</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; leaves /dev; give the device&apos;s absolute path instead</source>
        <translation>%1: «%2» выходит за пределы /dev; укажите полный путь к устройству</translation>
    </message>
    <message>
        <source>--converter and --serial may each be given once</source>
        <translation>--converter и --serial можно указать только по одному разу</translation>
    </message>
    <message>
        <source>give either --converter or --serial, not both</source>
        <translation>укажите либо --converter, либо --serial, но не оба</translation>
    </message>
</context>
<context>
    <name>ServerAddress</name>
    <message>
        <source>a device server is written rfc2217://HOST:PORT</source>
        <translation>сервер устройств записывается как rfc2217://УЗЕЛ:ПОРТ</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has no port: write rfc2217://HOST:PORT</source>
        <translation>в «%1» нет порта: пишите rfc2217://УЗЕЛ:ПОРТ</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the port must be a number 1-65535</source>
        <translation>«%1»: порт должен быть числом 1-65535</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: &quot;%2&quot; is no IPv4 address</source>
        <translation>«%1»: «%2» — не адрес IPv4</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the host must be an IPv4 address or a host name</source>
        <translation>«%1»: узел должен быть адресом IPv4 или именем узла</translation>
    </message>
</context>
<context>
    <name>ServerFailure</name>
    <message>
        <source>cannot be reached: %1</source>
        <translation>недоступен: %1</translation>
    </message>
    <message>
        <source>refuses the COM-PORT-OPTION (RFC 2217)</source>
        <translation>отказывается от COM-PORT-OPTION (RFC 2217)</translation>
    </message>
    <message>
        <source>refuses Telnet&apos;s binary mode</source>
        <translation>отказывается от двоичного режима Telnet</translation>
    </message>
    <message>
        <source>does not answer the RFC 2217 negotiation</source>
        <translation>не отвечает на согласование RFC 2217</translation>
    </message>
    <message>
        <source>changed the parity: %1 instead of %2</source>
        <translation>сменил чётность: %1 вместо %2</translation>
    </message>
    <message>
        <source>does not answer</source>
        <translation>не отвечает</translation>
    </message>
    <message>
        <source>takes no data</source>
        <translation>не принимает данные</translation>
    </message>
    <message>
        <source>is not connected</source>
        <translation>не подключён</translation>
    </message>
    <message>
        <source>dropped the connection</source>
        <translation>разорвал соединение</translation>
    </message>
    <message>
        <source>dropped the connection: %1</source>
        <translation>разорвал соединение: %1</translation>
    </message>
    <message>
        <source>did not set %1 baud (it answered %2)</source>
        <translation>не установил скорость %1 бод (ответ: %2)</translation>
    </message>
    <message>
        <source>did not set %1 data bits (it answered %2)</source>
        <translation>не установил %1 бит данных (ответ: %2)</translation>
    </message>
    <message>
        <source>did not set %1 stop bits (it answered %2)</source>
        <translation>не установил стоп-биты %1 (ответ: %2)</translation>
    </message>
    <message>
        <source>did not set %1 parity (it answered %2)</source>
        <translation>не установил чётность %1 (ответ: %2)</translation>
    </message>
    <message>
        <source>did not purge its buffers (it answered %1)</source>
        <translation>не очистил буферы (ответ: %1)</translation>
    </message>
    <message>
        <source>did not carry out command %1</source>
        <translation>не выполнил команду %1</translation>
    </message>
    <message>
        <source>the device server at %1 dropped the connection, and when connected again it %2</source>
        <translation>сервер устройств %1 разорвал соединение, а при повторном подключении %2</translation>
    </message>
    <message>
        <source>the device server at %1 %2</source>
        <translation>сервер устройств %1 %2</translation>
    </message>
</context>
</TS>
